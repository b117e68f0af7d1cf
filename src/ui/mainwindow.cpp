#include "ui/mainwindow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QShowEvent>

#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"
#include "tools/repository.h"
#include "tools/service.h"
#include "ui/aboutpage.h"
#include "ui/itemadd.h"
#include "ui/itemconfig.h"
#include "ui/messagebox.h"
#include "ui/nametree.h"
#include "ui/pictures.h"
#include "ui/tabcontrol.h"
#include "ui/twips.h"
#include "ui/userconfig.h"
#include "ui/waitcursor.h"
#include "ui/windowplace.h"

namespace orvane {

namespace {

const char* const NoItemSelected = "未选择将要操作的库！";
const char* const NoUserSelected = "未选择将要操作的用户！";
const char* const PleaseNote = "请注意";

// Never written anywhere: a deletion only needs a password that is not empty.
const char* const DeletePlaceholder = "x";

QPushButton* makebutton(QWidget* page, const char* name, const char* caption, int top) {
    auto* button = new QPushButton(QString::fromUtf8(caption), page);
    button->setObjectName(name);
    button->setAutoDefault(true);  // Enter on the focused button presses it
    TabControl::place(button, 7560, top, 1095, 375);
    return button;
}

// The selected node's name, or the warning for the tree when none is selected.
bool selection(const NameTree* tree, const char* warning, std::string& name) {
    if (tree->selectedname(name)) return true;
    notice(warning, PleaseNote);
    return false;
}

}  // namespace

Main::Main() {
    setObjectName("Main");
    setWindowTitle(QStringLiteral("Orvane"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(programicon());
    setFixedSize(twips(9030), twips(5070));

    SSTab1 = new TabControl(this);
    SSTab1->setObjectName("SSTab1");
    SSTab1->setGeometry(twipsrect(120, 120, 8775, 4815));

    auto* items = new QWidget;
    TreeView1 =
        new NameTree(items, "TreeView1", QStringLiteral("fload"), [this] { openitemconfig(); });
    TabControl::place(TreeView1, 120, 480, 7335, 4215);
    auto* installbutton = makebutton(items, "installservice", "安装服务", 2400);
    auto* unbutton = makebutton(items, "unservice", "卸载服务", 2880);
    auto* addbutton = makebutton(items, "Additembtn", "添加项目", 3360);
    auto* configbutton = makebutton(items, "ItemConfigbtn", "项目设置", 3840);
    auto* delbutton = makebutton(items, "delitembtn", "删除项目", 4320);
    SSTab1->addTab(items, QString::fromUtf8("SVN项目管理"));

    auto* users = new QWidget;
    TreeView2 =
        new NameTree(users, "TreeView2", QStringLiteral("user"), [this] { openuserconfig(true); });
    TabControl::place(TreeView2, 120, 480, 7335, 4215);
    auto* adduserbutton = makebutton(users, "adduser", "添加用户", 3360);
    auto* edituserbutton = makebutton(users, "editUser", "编辑用户", 3840);
    auto* deluserbutton = makebutton(users, "deluser", "删除用户", 4320);
    SSTab1->addTab(users, QString::fromUtf8("用户管理"));

    auto* about = new QWidget;
    about_ = makeaboutpage(about);
    TabControl::place(about_, 120, 480, 8535, 4215);
    SSTab1->addTab(about, QString::fromUtf8("关于"));

    connect(installbutton, &QPushButton::clicked, this, &Main::installservice);
    connect(unbutton, &QPushButton::clicked, this, &Main::unservice);
    connect(addbutton, &QPushButton::clicked, this, &Main::openitemadd);
    connect(configbutton, &QPushButton::clicked, this, &Main::openitemconfig);
    connect(delbutton, &QPushButton::clicked, this, &Main::deleteitem);
    connect(adduserbutton, &QPushButton::clicked, this, [this] { openuserconfig(false); });
    connect(edituserbutton, &QPushButton::clicked, this, [this] { openuserconfig(true); });
    connect(deluserbutton, &QPushButton::clicked, this, &Main::deleteuser);

    // The start-up.
    setpaths();
    fillitems();
    fillusers();
    fillabout(about_);
    SSTab1->setCurrentIndex(0);
    TreeView1->setFocus(Qt::OtherFocusReason);
}

Main::~Main() {
    // The repository dialog is a window of its own; the other two go with this one.
    delete itemadd_.data();
}

void Main::fillitems() {
    TreeView1->fill(listitems());
}

void Main::fillusers() {
    TreeView2->fill(listusers());
}

bool Main::readnode() {
    try {
        fillitems();
        return true;
    } catch (const FileError&) {
        return false;
    }
}

bool Main::readuser() {
    try {
        fillusers();
        return true;
    } catch (const FileError&) {
        return false;
    }
}

void Main::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !centred_) {
        centre(this);
        centred_ = true;
    }
}

void Main::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    closed_ = true;
    endwhendone();
}

void Main::keep(QPointer<QWidget>& slot, QWidget* dialog) {
    slot = dialog;
    connect(dialog, &QObject::destroyed, this, &Main::endwhendone, Qt::QueuedConnection);
}

void Main::discard(QPointer<QWidget>& slot) {
    // Whatever was typed into it is dropped; nothing is saved.
    delete slot.data();
    slot.clear();
}

void Main::endwhendone() {
    if (!closed_) return;
    for (const QPointer<QWidget>* dialog : {&itemadd_, &itemconfig_, &userconfig_})
        if (*dialog && (*dialog)->isVisible()) return;
    emit ended();
}

void Main::openitemadd() {
    discard(itemadd_);
    auto* dialog = new ItemAdd([this] { return readnode(); });
    keep(itemadd_, dialog);
    dialog->show();
}

void Main::openitemconfig() {
    std::string name;
    if (!selection(TreeView1, NoItemSelected, name)) return;
    CurrentItem = name;
    discard(itemconfig_);
    ItemConfig* dialog = ItemConfig::load(this);
    if (!dialog) return;  // the access file cannot be read: no dialog, no message
    keep(itemconfig_, dialog);
    dialog->show();
}

void Main::deleteitem() {
    std::string name;
    if (!selection(TreeView1, NoItemSelected, name)) return;
    if (!confirm(this, "确认要删除此库吗？移除后将无法恢复!!", "删除确认", name)) return;
    WaitCursor wait;
    orvane::deleteitem(name, [this] { return readnode(); });
}

void Main::installservice() {
    WaitCursor wait;
    orvane::installservice();
}

void Main::unservice() {
    WaitCursor wait;
    orvane::unservice();
}

void Main::openuserconfig(bool edit) {
    std::string name;
    if (edit && !selection(TreeView2, NoUserSelected, name)) return;
    EditUserName = name;
    discard(userconfig_);
    auto* dialog = new UserConfig([this] { return readuser(); }, this);
    keep(userconfig_, dialog);
    dialog->show();
    dialog->setWindowTitle(QString::fromUtf8(edit ? "编辑用户" : "添加用户"));
}

void Main::deleteuser() {
    // The question comes before the selection check; it names the user when there is one.
    std::string name;
    if (!TreeView2->selectedname(name)) name.clear();
    if (!confirm(this, "确认要删除此用户吗？", "用户删除确认", name)) return;
    if (!selection(TreeView2, NoUserSelected, name)) return;
    if (saveuser(name, DeletePlaceholder, "Yes") && !name.empty()) readuser();
}

}  // namespace orvane
