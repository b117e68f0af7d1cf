#include "ui/itemadd.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "config/installation.h"
#include "config/listings.h"
#include "tools/repository.h"
#include "ui/charfilter.h"
#include "ui/messagebox.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/waitcursor.h"

namespace orvane {

ItemAdd::ItemAdd(std::function<bool()> readnode)
    // An ordinary window of its own, with a taskbar entry; it may be resized, the controls
    // stay where they are.
    : DialogWindow(nullptr, Qt::Window), readnode_(std::move(readnode)) {
    setObjectName("ItemAdd");
    setWindowTitle(QString::fromUtf8("添加库"));
    resize(twips(4455), twips(1785));

    // Made in the order the Tab key visits them, so the text box has the focus.
    auto* frame = new QGroupBox(QString::fromUtf8("添加库"), this);
    frame->setObjectName("frame");
    frame->setGeometry(twipsrect(120, 120, 4215, 1575));
    auto* caption = new QLabel(QString::fromUtf8("库名称"), frame);
    caption->setObjectName("Label");
    caption->setGeometry(twipsrect(120, 460, 2055, 375));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Text1 = new TextBox(frame);
    Text1->setObjectName("Text1");
    Text1->setGeometry(twipsrect(720, 360, 3255, 375));
    filterletters(Text1);
    auto* hint = new QLabel(QString::fromUtf8("请使用英文命名"), frame);
    hint->setObjectName("Label1");
    hint->setGeometry(twipsrect(720, 840, 3255, 375));
    QPalette colours = hint->palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Highlight));
    hint->setPalette(colours);
    auto* save = new QPushButton(QString::fromUtf8("保存"), frame);
    save->setObjectName("Command1");
    save->setGeometry(twipsrect(2640, 1080, 1335, 375));
    // Enter on the focused button presses it, as it does every other button of the program;
    // Enter anywhere else saves too (DialogWindow).
    save->setAutoDefault(true);
    Text1->setFocus(Qt::OtherFocusReason);

    connect(save, &QPushButton::clicked, this, &ItemAdd::save);
}

void ItemAdd::save() {
    std::vector<std::string> existing;
    try {
        existing = listitems();
    } catch (const FileError&) {
        // No list: every name passes the duplicate check.
    }
    const std::string name = Text1->text().toLocal8Bit().toStdString();
    if (name.empty()) {
        notice("请输入要创建的SVN库名！", "提示");
        return;
    }
    if (std::find(existing.begin(), existing.end(), name) != existing.end()) {
        notice("已经有相同库名存在！", "提示");
        return;
    }
    bool created;
    {
        WaitCursor wait;
        created = createitem(name, readnode_);
    }
    if (created) close();
}

}  // namespace orvane
