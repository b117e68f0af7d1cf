#include "ui/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "config/edit.h"
#include "config/faults.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/messages.h"
#include "config/passwd.h"
#include "tools/repository.h"
#include "tools/service.h"
#include "ui/aboutpage.h"
#include "ui/filewatch.h"
#include "ui/itemadd.h"
#include "ui/itemconfig.h"
#include "ui/localtext.h"
#include "ui/messagebox.h"
#include "ui/nametree.h"
#include "ui/pictures.h"
#include "ui/repositorycheck.h"
#include "ui/repositoryhealth.h"
#include "ui/servicestatelabel.h"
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

bool sameproblem(const RepositoryProblem& a, const RepositoryProblem& b) {
    return a.item == b.item && a.problem == b.problem;
}

// What svnserve refuses in the file, as the key by which a fault is told once; nothing when
// it reads the file well or the file cannot be read (the listings say that).
std::optional<std::string> faultkey(const std::string& path, bool passwd,
                                    std::optional<Fault>* fault = nullptr) {
    std::optional<Fault> found;
    try {
        found = faultofshared(path, passwd ? FileKind::Passwd : FileKind::Authz);
    } catch (const FileError&) {
        return std::nullopt;
    }
    if (fault) *fault = found;
    // Lines above may come and go while the same line stays wrong: the line's text and the
    // reason, not its number, make the fault.
    if (!found) return std::nullopt;
    return found->reason + '\n' + found->text;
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
    servicestate_ = new ServiceStateLabel(items);
    TabControl::place(servicestate_, 7560, 1800, 1095, 495);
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

    // A repository node tells where to check it out, and its menu copies that.
    TreeView1->settooltip([](const std::string& item) { return localtext(checkoutaddress(item)); });
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, &Main::itemmenu);

    // The start-up.
    setpaths();
    fillitems();
    // The users' tab is not shown at first: its tree is filled once the window is painted, from
    // the reading the fault report shares. The first check takes the access file as the tree
    // was filled from it.
    startusers_ = readshared(PasswdPath);
    startaccess_ = readshared(AuthzPath);
    fillabout(about_);
    SSTab1->setCurrentIndex(0);
    TreeView1->setFocus(Qt::OtherFocusReason);

    // What the trees show follows the files, whoever changes them.
    passwdfault_ = faultkey(PasswdPath, true);
    authzfault_ = faultkey(AuthzPath, false);
    watch_ = new FileWatch(
        this, [this] { return announcing_ || QApplication::activeModalWidget() != nullptr; });
    connect(watch_, &FileWatch::fileschanged, this, &Main::followfiles);
    connect(watch_, &FileWatch::repositorieschanged, this, &Main::queuereview);
    // What is wrong now is for the start-up to say; later checks tell only what is new.
    check_ = new RepositoryCheck(this);
    connect(check_, &RepositoryCheck::checked, this, &Main::takecheck);
    // The window is painted first: the check reads a file for each repository, and beside the
    // painting it slows that down. A window that is not painted soon is checked all the same.
    QTimer::singleShot(500, this, &Main::finishstartup);
    servicestate_->refresh();
}

Main::~Main() {
    // The repository dialog is a window of its own; the other two go with this one.
    delete itemadd_.data();
}

void Main::fillitems() {
    startaccess_.reset();  // a reading of the start-up's would be older
    TreeView1->fill(listitems());
}

void Main::fillusers() {
    startusers_.reset();  // a reading of the start-up's would be older
    TreeView2->fill(listusers());
}

bool Main::readnode() {
    try {
        fillitems();
    } catch (const FileError&) {
        return false;
    }
    // A repository made or removed: see whether svnserve now serves one differently.
    queuereview();
    return true;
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

void Main::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!checkbegun_ || startusers_) QTimer::singleShot(0, this, &Main::finishstartup);
}

void Main::finishstartup() {
    if (startusers_) {
        TreeView2->fill(listusersof(*startusers_));
        startusers_.reset();
    }
    if (checkbegun_) return;
    checkbegun_ = true;
    watch_->watchrepositories();
    check_->request(std::move(startaccess_));
}

void Main::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // The start-up's question, still on its way, already answers the first activation.
    const bool first = !activated_;
    activated_ = true;
    if (first && servicestate_->reading()) return;
    // The service may have been started or stopped outside meanwhile.
    servicestate_->refresh();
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
    {
        WaitCursor wait;
        orvane::installservice();
    }
    servicestate_->refresh();
}

void Main::unservice() {
    {
        WaitCursor wait;
        orvane::unservice();
    }
    servicestate_->refresh();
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

void Main::itemmenu(const QPoint& place) {
    const int row = TreeView1->rowat(place);
    if (row < 0) return;
    TreeView1->selectnode(row);
    const std::string item = TreeView1->nodename(row);
    QMenu menu(this);
    menu.setObjectName("ItemMenu");
    QAction* copy = menu.addAction(QString::fromUtf8("复制检出地址"));
    copy->setObjectName("copyaddress");
    if (menu.exec(TreeView1->viewport()->mapToGlobal(place)) == copy)
        QApplication::clipboard()->setText(localtext(checkoutaddress(item)));
}

void Main::followfiles(bool passwd, bool authz) {
    // Both trees, each keeping its selected name; a file that cannot be read leaves its tree.
    try {
        TreeView1->refill(listitems());
    } catch (const FileError&) {
    }
    startaccess_.reset();
    startusers_.reset();
    try {
        TreeView2->refill(listusers());
    } catch (const FileError&) {
    }
    if (passwd) reportnewfault(true);
    if (authz) {
        reportnewfault(false);
        queuereview();  // sections came or went
    }
}

void Main::reportnewfault(bool passwd) {
    const std::string& path = passwd ? PasswdPath : AuthzPath;
    std::optional<std::string>& last = passwd ? passwdfault_ : authzfault_;
    std::optional<Fault> fault;
    const std::optional<std::string> key = faultkey(path, passwd, &fault);
    const bool fresh = key && key != last;
    last = key;
    if (fresh) reportfault(path, passwd ? FileKind::Passwd : FileKind::Authz, *fault);
}

void Main::queuereview() {
    totell_ = totell_.value_or(false);
    if (!checkbegun_) {
        finishstartup();
        return;
    }
    check_->request();
}

void Main::takecheck() {
    if (const auto& found = check_->found()) takeproblems(*found);
    if (!checked_) announced_ = problems_;
    checked_ = true;
    tellwhenfree();
}

void Main::tellwhenfree() {
    if (!totell_ || !checked_ || check_->running()) return;
    // Not inside another message: the question comes once that one is answered.
    if (announcing_ || QApplication::activeModalWidget()) {
        if (!tellqueued_) {
            tellqueued_ = true;
            QTimer::singleShot(200, this, [this] {
                tellqueued_ = false;
                tellwhenfree();
            });
        }
        return;
    }
    const bool all = *totell_;
    totell_.reset();
    tell(all);
}

void Main::checkitems() {
    try {
        takeproblems(checkrepositories());
    } catch (const std::exception&) {
        // the folder or the file cannot be read now; the next check tells
    }
}

void Main::takeproblems(std::vector<RepositoryProblem> found) {
    problems_ = std::move(found);
    TreeView1->setnotes(problemnotes(problems_), QStringLiteral("fload-warn"));
}

void Main::announceitems(bool all) {
    totell_ = all || totell_.value_or(false);
    tellwhenfree();
}

void Main::tell(bool all) {
    // What is told: everything at start-up, later only what was not there before.
    std::vector<RepositoryProblem> told;
    for (const RepositoryProblem& found : problems_)
        if (all || std::none_of(announced_.begin(), announced_.end(),
                                [&found](const auto& said) { return sameproblem(found, said); }))
            told.push_back(found);
    announced_ = problems_;
    if (told.empty()) return;
    const bool fixable = std::any_of(told.begin(), told.end(),
                                     [](const auto& problem) { return canfix(problem.problem); });
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(PleaseNote), problemsmessage(told),
                    fixable ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    // Fixing replaces a repository's own settings: it takes a deliberate Yes.
    if (fixable) box.setDefaultButton(QMessageBox::No);
    announcing_ = true;
    const int answer = box.exec();
    announcing_ = false;
    if (fixable && answer == QMessageBox::Yes) fixitems(told);
}

void Main::fixitems(const std::vector<RepositoryProblem>& problems) {
    std::vector<RepositoryProblem> failed;
    {
        WaitCursor wait;
        std::string templated;  // one template copy per repository
        for (const RepositoryProblem& problem : problems) {
            if (!canfix(problem.problem)) continue;
            const bool copy = problem.problem != Problem::NoSection;
            if (copy && templated == problem.item) continue;
            if (copy) templated = problem.item;
            if (!fixrepository(problem)) failed.push_back(problem);
        }
        try {
            TreeView1->refill(listitems());
        } catch (const FileError&) {
        }
        checkitems();
        // What is left was said just now or before. A check that ran meanwhile saw the
        // repositories before the fixes: it is run again.
        announced_ = problems_;
        if (check_->running()) check_->request();
    }
    if (!failed.empty())
        showmessage({fixfailedmessage(failed).toUtf8().toStdString(), "提示", Icon::Information});
}

}  // namespace orvane
