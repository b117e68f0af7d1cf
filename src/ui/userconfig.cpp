#include "ui/userconfig.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <limits>

#include "config/guardedsave.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/messages.h"
#include "config/passwd.h"
#include "ui/charfilter.h"
#include "ui/localtext.h"
#include "ui/messagebox.h"
#include "ui/textbox.h"
#include "ui/twips.h"

namespace orvane {

namespace {

QLabel* makelabel(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}

void songti(QLabel* label) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    label->setFont(font);
}

void darkcyan(QLabel* label) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(0, 128, 128));
    label->setPalette(colours);
}

TextBox* makebox(QWidget* parent, const char* name, QRect place) {
    auto* box = new TextBox(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setMaxLength(std::numeric_limits<int>::max());  // no limit of its own
    return box;
}

}  // namespace

UserConfig::UserConfig(std::function<bool()> readuser, QWidget* parent)
    : DialogWindow(parent, FixedDialogFlags), readuser_(std::move(readuser)) {
    setObjectName("UserConfig");
    setFixedSize(twips(4455), twips(2655));

    // Made in the order the Tab key visits them: the button first, so it has the focus.
    auto* frame = new QGroupBox(QString::fromUtf8("用户管理"), this);
    frame->setObjectName("Frame1");
    frame->setGeometry(twipsrect(120, 120, 4215, 2415));
    save_ = new QPushButton(QString::fromUtf8("保存"), frame);
    save_->setObjectName("save");
    save_->setGeometry(twipsrect(3000, 1920, 1095, 375));
    save_->setAutoDefault(true);  // Enter on the focused button saves, as the space bar does
    PassWord = makebox(frame, "PassWord", twipsrect(1080, 1080, 2775, 375));
    PassWord->setEchoMode(QLineEdit::Password);
    UserName = makebox(frame, "UserName", twipsrect(1080, 240, 2775, 375));
    setTabOrder(save_, PassWord);
    setTabOrder(PassWord, UserName);

    songti(makelabel(frame, "Label1", "用户名:", twipsrect(120, 360, 855, 375)));
    darkcyan(makelabel(frame, "Label3", "用户名只能使用英文字母", twipsrect(1080, 720, 2775, 255)));
    songti(makelabel(frame, "Label2", "密  码:", twipsrect(120, 1200, 855, 375)));
    darkcyan(
        makelabel(frame, "Label4", "密码只能使用英文字母或数字", twipsrect(1080, 1560, 2535, 255)));

    connect(save_, &QPushButton::clicked, this, &UserConfig::save);
    load();
}

void UserConfig::load() {
    if (!EditUserName.empty()) {
        editing_ = true;
        editname_ = EditUserName;
        UserName->setText(localtext(EditUserName));
        PassWord->setText(localtext(getpassword(EditUserName)));
        UserName->setReadOnly(true);
        QPalette colours = UserName->palette();
        // Qt knows no colour of inactive window borders; the inactive window colour is what
        // that system colour is on the platforms that have it, a light grey.
        colours.setColor(QPalette::Base, colours.color(QPalette::Inactive, QPalette::Window));
        UserName->setPalette(colours);
        EditUserName.clear();
    }
    // Installed after the stored texts are in, which they keep.
    filterletters(UserName);
    filterlettersanddigits(PassWord);
}

void UserConfig::showEvent(QShowEvent* event) {
    DialogWindow::showEvent(event);
    if (!event->spontaneous()) save_->setFocus(Qt::OtherFocusReason);
}

void UserConfig::save() {
    const std::string name = editing_ ? editname_ : UserName->text().toLocal8Bit().toStdString();
    // The file as it is at the save, not as it was when the dialog opened: the main window or
    // another copy may have changed it meanwhile. The checks run under the save's lock.
    const UserSaveOutcome outcome =
        saveuserchecked(name, PassWord->text().toLocal8Bit().toStdString(), editing_);
    switch (outcome.result) {
        case UserSave::Saved:
            notice("保存成功!", "提示", false);
            if (readuser_) readuser_();
            close();
            return;
        case UserSave::UserGone:
            // Saving would bring back a user that was deleted, with their old password.
            notice("此用户已经被删除，密码没有保存。", "提示");
            close();
            return;
        case UserSave::NameTaken:
            notice("已经有相同用户名存在！", "提示");
            return;
        case UserSave::Failed:
            // saveuser has said why, unless the lock was not had.
            if (!outcome.reason.empty())
                showmessage({"发生错误:\r\n", "错误", Icon::None, outcome.reason});
            notice("保存失败!", "提示", false);
            return;
    }
}

}  // namespace orvane
