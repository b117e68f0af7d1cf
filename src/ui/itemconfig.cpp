#include "ui/itemconfig.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "config/authz.h"
#include "config/authzsections.h"
#include "config/installation.h"
#include "config/listings.h"
#include "ui/messagebox.h"
#include "ui/twips.h"

namespace orvane {

namespace {

constexpr int FirstRowTop = 120;
constexpr int RowSpacing = 345;

// The rows of a panel of n rows fill it, with the top margin repeated below the last one.
int panelheight(std::size_t rows) {
    return twips(FirstRowTop + RowSpacing * static_cast<int>(rows) + FirstRowTop);
}

}  // namespace

// What the rules of the repository grant each name: every rule for the name adds its
// lower-case r and w, none takes one away.
struct RuleTicks {
    struct Ticks {
        bool read = false, write = false;
    };
    std::unordered_map<std::string, Ticks> byname;

    explicit RuleTicks(const RuleTable& rules) {
        for (const auto& rule : rules) {
            if (rule.name.empty()) continue;
            Ticks& ticks = byname[rule.name];
            ticks.read = ticks.read || rule.access.find('r') != std::string::npos;
            ticks.write = ticks.write || rule.access.find('w') != std::string::npos;
        }
    }
};

ItemConfig* ItemConfig::load(QWidget* parent) {
    const std::string item = CurrentItem;
    RuleTable rules;
    try {
        rules = getitemrules(item);
    } catch (const FileError&) {
        return nullptr;
    }
    std::vector<std::string> users;
    try {
        users = listusers();
    } catch (const FileError&) {
        // The dialog then has no rows.
    }
    auto* dialog = new ItemConfig(parent);
    dialog->ItemName = item;
    dialog->addrows(users, RuleTicks(rules));
    return dialog;
}

ItemConfig::ItemConfig(QWidget* parent)
    : DialogWindow(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint) {
    setObjectName("ItemConfig");
    setWindowTitle(QString::fromUtf8("项目权限设置"));
    setFixedSize(twips(5280), twips(5430));

    // Made in the order the Tab key visits them; the rows come last.
    Command1 = new QPushButton(QString::fromUtf8("保存"), this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(twipsrect(2760, 4920, 1215, 375));
    Command1->setAutoDefault(true);  // Enter saves while the button has the focus
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    cancel->setObjectName("Command2");
    cancel->setGeometry(twipsrect(4080, 4920, 1095, 375));
    cancel->setAutoDefault(true);

    auto* frame = new QWidget(this);
    frame->setObjectName("Frame1");
    frame->setAccessibleName(QString::fromUtf8("权限设置"));
    frame->setGeometry(twipsrect(120, 120, 5055, 4695));

    // The rows scroll in an area whose range follows them, however many there are.
    VScroll1 = new QScrollArea(frame);
    VScroll1->setObjectName("VScroll1");
    VScroll1->setFrameShape(QFrame::NoFrame);
    VScroll1->setGeometry(twipsrect(120, 0, 4975 - 120, 4695));
    VScroll1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VScroll1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    VScroll1->setWidgetResizable(false);
    VScroll1->verticalScrollBar()->setSingleStep(twips(RowSpacing));
    Picture1 = new QWidget;
    Picture1->setObjectName("Picture1");
    Picture1->resize(twips(4575), panelheight(0));
    VScroll1->setWidget(Picture1);

    connect(Command1, &QPushButton::clicked, this, &ItemConfig::save);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void ItemConfig::addrows(const std::vector<std::string>& users, const RuleTicks& ticks) {
    const QString readcaption = QString::fromUtf8("读权限");
    const QString writecaption = QString::fromUtf8("写权限");
    names_ = users;
    RowLabels.reserve(users.size());
    ReadChecks.reserve(users.size());
    WriteChecks.reserve(users.size());
    Picture1->resize(Picture1->width(), panelheight(users.size()));
    int top = FirstRowTop;
    for (std::size_t k = 0; k < users.size(); ++k, top += RowSpacing) {
        const QString row = QString::number(k);
        const QString name = QString::fromLocal8Bit(QByteArray::fromStdString(users[k]));
        auto* label = new QLabel(name, Picture1);
        label->setObjectName(QStringLiteral("UserNames") + row);
        label->setTextFormat(Qt::PlainText);
        label->setToolTip(name);  // a long name is cut at the read column
        label->setGeometry(twipsrect(240, top + 100, 1500 - 240 - 60, 255));
        auto* read = new QCheckBox(readcaption, Picture1);
        read->setObjectName(QStringLiteral("read") + row);
        read->setGeometry(twipsrect(1500, top, 2880 - 1500 - 60, 300));
        auto* write = new QCheckBox(writecaption, Picture1);
        write->setObjectName(QStringLiteral("write") + row);
        write->setGeometry(twipsrect(2880, top, 4575 - 2880 - 60, 300));
        const auto granted = ticks.byname.find(users[k]);
        if (granted != ticks.byname.end()) {
            read->setChecked(granted->second.read);
            write->setChecked(granted->second.write);
        }
        RowLabels.push_back(label);
        ReadChecks.push_back(read);
        WriteChecks.push_back(write);
    }
}

void ItemConfig::showEvent(QShowEvent* event) {
    DialogWindow::showEvent(event);
    if (!event->spontaneous()) Command1->setFocus(Qt::OtherFocusReason);
}

void ItemConfig::save() {
    // The dialog was built from the files as they were when it opened; the main window may
    // have deleted the repository or users since, and a save must not bring them back.
    std::error_code ignored;
    if (!std::filesystem::is_directory(apppath("/backupsys/svnroot/" + ItemName), ignored)) {
        notice("此库已经被删除，权限设置没有保存。", "提示");
        close();
        return;
    }
    bool ticked = false;
    for (std::size_t k = 0; k < names_.size(); ++k) {
        if (WriteChecks[k]->isChecked())
            ReadChecks[k]->setChecked(true);  // writing implies reading
        ticked = ticked || ReadChecks[k]->isChecked();
    }
    std::unordered_set<std::string> users;
    if (ticked) {
        try {
            const std::vector<std::string> listed = listusers();
            users.insert(listed.begin(), listed.end());
        } catch (const FileError&) {
            // Which rows still are users cannot be known: nothing is written.
            notice("库权限配置保存失败！", "提示");
            return;
        }
    }
    std::string section = "[" + rootsectionof(ItemName) + "]\r\n";
    for (std::size_t k = 0; k < names_.size(); ++k) {
        if (!ReadChecks[k]->isChecked() || users.count(names_[k]) == 0) continue;
        section += names_[k] + (WriteChecks[k]->isChecked() ? " = rw\r\n" : " = r\r\n");
    }
    if (saveitemsection(ItemName, section)) {
        notice("库权限配置保存成功！", "提示");
        close();
    } else {
        notice("库权限配置保存失败！", "提示");
    }
}

}  // namespace orvane
