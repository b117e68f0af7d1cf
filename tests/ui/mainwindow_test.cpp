// The main window on a temporary installation: start-up, trees, selection checks,
// confirmations, double clicks, one dialog of each kind, the end of the program.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "config/installation.h"
#include "platform.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "ui/pictures.h"
#include "ui/program.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace {

// Drives the main window with simulated mouse and keyboard input and checks the outcome in three
// places: the nodes of the two trees, the message boxes, and the bytes of the password and access
// files. init() only lays out the files; each test then starts the window itself, so it can change
// the files first, build Main directly or go through runprogram(). Boxes are answered by a
// BoxAnswerer, which has to exist before the action that brings the box up. OnShow records the
// state of windows at the moment they appear, which later checks could no longer see.
const char* const Passwd = "[users]\r\nalice = a1\r\nbob = b2\r\nalice = a3\r\n";
const char* const Authz =
    "[proj:/]\r\nalice = rw\r\nbob = r\r\n[site:/]\r\nbob = rw\r\n[proj:/]\r\n";

// Keys in row order with repeats kept, so a comparison also catches a wrong order or a missing
// node.
QStringList keys(const NameTree* tree) {
    QStringList result;
    for (int i = 0; i < tree->nodecount(); ++i) result << tree->nodekey(i);
    return result;
}

// QIcon has no comparison of its own, so icons are turned into images of the same requested size
// and compared by their pixels.
QImage image(const QIcon& icon) {
    return icon.pixmap(20, 16).toImage();
}

// The click goes to the viewport, because that is the widget of an item view that receives the
// mouse, and noderect() is used in the viewport's coordinates. Unlike selectnode(), this goes
// through the tree's mouse handling.
void clicknode(NameTree* tree, int row) {
    const QRect place = tree->noderect(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
}

// As a mouse does it: a click, then the second press that makes it a double click.
void doubleclick(NameTree* tree, QPoint where) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, where);
}

// Five pixels above the lower edge of the viewport. This is free of nodes only while the list is
// short enough not to reach the bottom, as with the two or three nodes of the fixture's files.
QPoint emptyplace(NameTree* tree) {
    return QPoint(10, tree->viewport()->height() - 5);
}

// Calls `seen` with each window that is shown while it lives, as it is shown.
class OnShow : public QObject {
public:
    // Installed on the application object, the filter sees the events of all objects in the
    // interface thread. Qt drops it when this object is destroyed, so it watches for just as long
    // as the variable is in scope.
    explicit OnShow(std::function<void(QWidget*)> seen) : seen_(std::move(seen)) {
        qApp->installEventFilter(this);
    }

protected:
    // isWidgetType() has to come before the cast, since objects that are not widgets pass through
    // here too, and isWindow() leaves out the child widgets, which get show events of their own.
    // Returning false lets the event go on to the window, so watching changes nothing.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType() &&
            static_cast<QWidget*>(object)->isWindow())
            seen_(static_cast<QWidget*>(object));
        return false;
    }

private:
    // Runs in the middle of event delivery, before the window has handled its show event. Whatever
    // it captures by reference must outlive this object; the tests declare the captured variable
    // before the OnShow for that reason.
    std::function<void(QWidget*)> seen_;
};

}  // namespace

// One slot per behaviour. The two lookups below go by object name and give null for a name that is
// not found; they need `window` to be set, so they can be used only after the main window has been
// made.
class MainWindowTest : public QObject, public WindowFixture {
    Q_OBJECT

    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    NameTree* tree(const char* name) { return window->findChild<NameTree*>(name); }

private slots:
    // The main window is not started here, since several tests have to remove or rewrite a file
    // before it reads them.
    void init() { begin(Passwd, Authz); }
    void cleanup() { QCOMPARE(end(), QStringList()); }

    void startupfillsbothtreeswithkeysandpictures() {
        // Repositories that svnserve serves as listed: no node carries a mark.
        makerepository("proj");
        makerepository("site");
        // Emptied first, so that the comparisons after startmain() prove that start-up sets both
        // paths and do not just find values left by an earlier test.
        AuthzPath.clear();
        PasswdPath.clear();
        startmain();
        QCOMPARE(AuthzPath, installation->path("conf/authz"));
        QCOMPARE(PasswdPath, installation->path("conf/passwd"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Orvane"));
        QCOMPARE(window->findChild<QTabWidget*>("SSTab1")->currentIndex(), 0);

        NameTree* items = tree("TreeView1");
        // A section that occurs twice gives two nodes with the same text, unlike a repeated user.
        // The key is the name followed by the node's position counted from 1, which keeps the two
        // apart as proj1 and proj3.
        QCOMPARE(nodetexts(items), QStringList({"proj", "site", "proj"}));
        QCOMPARE(keys(items), QStringList({"proj1", "site2", "proj3"}));
        NameTree* users = tree("TreeView2");
        // alice's two lines are one account for svnserve: one node.
        QCOMPARE(nodetexts(users), QStringList({"alice", "bob"}));
        QCOMPARE(keys(users), QStringList({"alice1", "bob2"}));
        for (int i = 0; i < 3; ++i) QCOMPARE(image(items->nodepicture(i)), image(picture("fload")));
        for (int i = 0; i < 2; ++i) QCOMPARE(image(users->nodepicture(i)), image(picture("user")));
        // Without this the picture checks above would also pass if both names gave the same
        // picture, or none at all.
        QVERIFY(image(picture("fload")) != image(picture("user")));
        QVERIFY(items->selectedrows().isEmpty());
    }

    // The users' tree is filled once the window is painted, from the start-up's reading: a
    // change told before that stays shown.
    void achangebeforethefirstpaintstaysshown() {
        // Built directly and left hidden, so that the file can change between the constructor's
        // reading and the first paint.
        window = std::make_unique<Main>();
        installation->write("conf/passwd", "[users]\r\ncarol = c\r\n");
        QTest::qWait(350);  // the watch tells the change; the window is not painted yet
        window->show();
        waitforreadings();
        // Waits on after the readings are done, so that a late filling from the old reading would
        // have time to put alice and bob back and be caught.
        QTest::qWait(200);
        QCOMPARE(nodetexts(tree("TreeView2")), QStringList({"carol"}));
    }

    void nodeswhosekeyscoincideareallshown() {
        // user a1 first and user a eleventh both get the key a11; neither may go missing.
        std::string passwd = "[users]\r\na1 = x\r\n";
        // u2 to u10 take the second to tenth places, so that a, added after them, is the eleventh.
        // Rows count from 0, which makes it row 10 below.
        for (int i = 2; i <= 10; ++i) passwd += "u" + std::to_string(i) + " = x\r\n";
        installation->write("conf/passwd", passwd + "a = x\r\n");
        startmain();
        NameTree* users = tree("TreeView2");
        QCOMPARE(users->nodecount(), 11);
        QCOMPARE(users->nodekey(0), QStringLiteral("a11"));
        QCOMPARE(users->nodekey(10), QStringLiteral("a11"));
        QCOMPARE(users->nodetext(10), QStringLiteral("a"));
    }

    void filesholdingnonamegiveemptytrees() {
        // A section header, a comment and an indented line, none of which yields a user. Together
        // with the empty access file this shows that having no names is a normal start and not an
        // error.
        installation->write("conf/passwd", "[users]\r\n# nobody\r\n  indented = x\r\n");
        installation->write("conf/authz", "");
        startmain();
        QCOMPARE(tree("TreeView1")->nodecount(), 0);
        QCOMPARE(tree("TreeView2")->nodecount(), 0);
    }

    void startupthatcannotreadafilethrows_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("access file") << "conf/authz";
        QTest::newRow("password file") << "conf/passwd";
    }
    // Only one of the files is removed per row, so each reading is shown to fail by itself while
    // the other file is in order.
    void startupthatcannotreadafilethrows() {
        QFETCH(QString, missing);
        QVERIFY(removefile(missing.toStdString()));
        // The temporary Main is never shown: the exception has to come out of the constructor
        // itself.
        QVERIFY_THROWS_EXCEPTION(FileError, Main());
    }

    void refreshthatcannotreadkeepsthenodes() {
        startmain();
        installation->write("conf/authz", "[other:/]\r\n");
        installation->write("conf/passwd", "[users]\r\ncarol = c\r\n");
        // The successful refresh comes first on purpose. It shows that both functions do replace
        // the nodes, so the unchanged trees further down mean that the nodes were kept and not
        // that refreshing does nothing.
        QVERIFY(window->readnode());
        QVERIFY(window->readuser());
        QCOMPARE(nodetexts(tree("TreeView1")), QStringList({"other"}));
        QCOMPARE(nodetexts(tree("TreeView2")), QStringList({"carol"}));

        QVERIFY(removefile("conf/authz"));
        QVERIFY(removefile("conf/passwd"));
        // Failure is told by the return value alone, and the nodes of the last good reading stay:
        // other and carol, not the names from start-up.
        QVERIFY(!window->readnode());
        QVERIFY(!window->readuser());
        QCOMPARE(nodetexts(tree("TreeView1")), QStringList({"other"}));
        QCOMPARE(nodetexts(tree("TreeView2")), QStringList({"carol"}));
    }

    // deluser is not among these rows because it asks its question before it looks at the
    // selection; it has a test of its own below.
    void handlerswithoutselectionwarn_data() {
        QTest::addColumn<QString>("buttonname");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("warning");
        QTest::newRow("ItemConfigbtn") << "ItemConfigbtn" << 0 << utf8("未选择将要操作的库！");
        QTest::newRow("delitembtn") << "delitembtn" << 0 << utf8("未选择将要操作的库！");
        QTest::newRow("editUser") << "editUser" << 1 << utf8("未选择将要操作的用户！");
    }
    void handlerswithoutselectionwarn() {
        QFETCH(QString, buttonname);
        QFETCH(int, tab);
        QFETCH(QString, warning);
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(tab);
        // Has to exist before the click, because the box is shown and answered while the click is
        // still being handled.
        BoxAnswerer answers;
        QTest::mouseClick(button(buttonname.toUtf8().constData()), Qt::LeftButton);
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen[0].text, warning);
        QCOMPARE(answers.seen[0].title, utf8("请注意"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The handler must stop at the warning: no dialog has opened, and the two checks that
        // follow want both files unchanged to the byte.
        QCOMPARE(windowcount("ItemConfig") + windowcount("UserConfig"), 0);
        QCOMPARE(installation->read("conf/passwd"), std::string(Passwd));
        QCOMPARE(installation->read("conf/authz"), std::string(Authz));
    }

    // With nothing selected the question ends without a name, whereas with a selection the name
    // follows after an empty line. Yes leads on to the warning, so two texts are expected; No ends
    // it after the first.
    void deluserasksfirstandwarnsafteryes_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("expected");
        const QString question = utf8("确认要删除此用户吗？");
        QTest::newRow("yes") << int(QMessageBox::Yes)
                             << QStringList({question, utf8("未选择将要操作的用户！")});
        QTest::newRow("no") << int(QMessageBox::No) << QStringList({question});
    }
    void deluserasksfirstandwarnsafteryes() {
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        // The answer travels through the data table as an int and is turned back into a button
        // here.
        BoxAnswerer answers({QMessageBox::StandardButton(answer)});
        QTest::mouseClick(button("deluser"), Qt::LeftButton);
        QCOMPARE(answers.texts(), expected);
        QCOMPARE(answers.seen[0].title, utf8("用户删除确认"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(answers.seen[0].defaultbutton, QMessageBox::Yes);
        QCOMPARE(installation->read("conf/passwd"), std::string(Passwd));
    }

    void noondeluserchangesnothing() {
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        // Row 1 is bob, the name expected at the end of the question.
        clicknode(tree("TreeView2"), 1);
        BoxAnswerer answers({QMessageBox::No});
        QTest::mouseClick(button("deluser"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("确认要删除此用户吗？\n\nbob")}));
        QCOMPARE(installation->read("conf/passwd"), std::string(Passwd));
        QCOMPARE(installation->read("conf/authz"), std::string(Authz));
        QCOMPARE(nodetexts(tree("TreeView2")), QStringList({"alice", "bob"}));
    }

    void escapeonaconfirmationcountsasno_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("buttonname");
        QTest::addColumn<QString>("question");
        // Both cases use row 1 of their tree, which is site among the repositories and bob among
        // the users.
        QTest::newRow("delitembtn")
            << 0 << "delitembtn" << utf8("确认要删除此库吗？移除后将无法恢复!!\n\nsite");
        QTest::newRow("deluser") << 1 << "deluser" << utf8("确认要删除此用户吗？\n\nbob");
    }
    void escapeonaconfirmationcountsasno() {
        QFETCH(int, tab);
        QFETCH(QString, buttonname);
        QFETCH(QString, question);
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(tab);
        NameTree* names = tree(tab == 0 ? "TreeView1" : "TreeView2");
        clicknode(names, 1);
        const QStringList before = nodetexts(names);
        // No button is given as the answer, which is the Esc case. Files and nodes must afterwards
        // be the same as after a No.
        BoxAnswerer answers({QMessageBox::NoButton});
        QTest::mouseClick(button(buttonname.toUtf8().constData()), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({question}));
        QCOMPARE(installation->read("conf/passwd"), std::string(Passwd));
        QCOMPARE(installation->read("conf/authz"), std::string(Authz));
        QCOMPARE(nodetexts(names), before);
    }

    void deluserremovestheuserfrombothfiles() {
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        clicknode(tree("TreeView2"), 1);
        BoxAnswerer answers({QMessageBox::Yes});
        QTest::mouseClick(button("deluser"), Qt::LeftButton);
        // The access file holds proj twice, which svnserve refuses: it is reported again.
        QCOMPARE(answers.texts().size(), 2);
        QCOMPARE(answers.texts()[0], utf8("确认要删除此用户吗？\n\nbob"));
        QVERIFY(answers.texts()[1].startsWith(utf8("svnserve 无法使用这个访问权限文件，第 4 行")));
        // Only bob's line is taken out and both alice lines stay, although the tree shows them as
        // one node. The expected text ends with one more line break than before.
        QCOMPARE(installation->read("conf/passwd"),
                 std::string("[users]\r\nalice = a1\r\nalice = a3\r\n\r\n"));
        // bob is gone from both sections that named him. The header of site stays although no rule
        // is left under it, so the repository is still listed.
        QCOMPARE(installation->read("conf/authz"),
                 std::string("[proj:/]\r\nalice = rw\r\n[site:/]\r\n[proj:/]\r\n\r\n"));
        QCOMPARE(nodetexts(tree("TreeView2")), QStringList({"alice"}));
    }

    void deluserwhosedeletionfailsleavesthetree() {
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        clicknode(tree("TreeView2"), 1);
        // Done only after start-up, which has to be able to read the file. A folder in its place
        // makes the reading fail during the deletion itself.
        QVERIFY(replacebyfolder("conf/passwd"));
        BoxAnswerer answers({QMessageBox::Yes});
        QTest::mouseClick(button("deluser"), Qt::LeftButton);
        // Not deleted, and why: the file and the program's reason.
        QCOMPARE(answers.texts(),
                 QStringList({utf8("确认要删除此用户吗？\n\nbob"),
                              utf8("发生错误:\r\n用户没有删除：无法读取密码文件：\r\n") +
                                  QString::fromLocal8Bit(installation->path("conf/passwd")) +
                                  utf8("：这不是普通文件，而是文件夹，程序不读取也不替换它")}));
        // bob's rules are still there: when the password file cannot be changed, the access file
        // is left alone too, so the user is not half deleted.
        QCOMPARE(installation->read("conf/authz"), std::string(Authz));
        QCOMPARE(nodetexts(tree("TreeView2")), QStringList({"alice", "bob"}));
    }

    void doubleclickonausernodeeditsit() {
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        NameTree* users = tree("TreeView2");
        // No click beforehand: the first click of the double click selects bob, and the dialog
        // then opens for him.
        doubleclick(users, users->noderect(1).center());
        QWidget* dialog = shownwindow("UserConfig");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), utf8("编辑用户"));
        QCOMPARE(dialog->findChild<QLineEdit*>("UserName")->text(), QStringLiteral("bob"));
    }

    void doubleclickontheemptyparteditstheselectednode() {
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        NameTree* users = tree("TreeView2");
        clicknode(users, 1);
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, emptyplace(users));
        // A plain click on the empty part must leave the selection alone. The rest of the test
        // builds on it, since the double click finds bob only through the selection.
        QCOMPARE(users->selectedrows(), QList<int>({1}));
        BoxAnswerer answers;
        doubleclick(users, emptyplace(users));
        // An empty list shows that the warning for a missing selection did not appear.
        QVERIFY(answers.seen.isEmpty());
        QWidget* dialog = shownwindow("UserConfig");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>("UserName")->text(), QStringLiteral("bob"));
    }

    void doubleclickwithoutselectionwarns_data() {
        QTest::addColumn<QString>("treename");
        QTest::addColumn<QString>("warning");
        QTest::newRow("TreeView1") << "TreeView1" << utf8("未选择将要操作的库！");
        QTest::newRow("TreeView2") << "TreeView2" << utf8("未选择将要操作的用户！");
    }
    void doubleclickwithoutselectionwarns() {
        QFETCH(QString, treename);
        QFETCH(QString, warning);
        startmain();
        NameTree* names = tree(treename.toUtf8().constData());
        // The page with the tree is brought to the front before emptyplace() is asked, so that the
        // height used and the click belong to a visible tree.
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(treename == "TreeView1" ? 0 : 1);
        BoxAnswerer answers;
        doubleclick(names, emptyplace(names));
        // Exactly one warning, although doubleclick() also sends a plain click first: that click
        // alone must not warn.
        QCOMPARE(answers.texts(), QStringList({warning}));
        QCOMPARE(windowcount("ItemConfig") + windowcount("UserConfig"), 0);
    }

    void doubleclickonarepositoryopensitsrules() {
        startmain();
        NameTree* items = tree("TreeView1");
        doubleclick(items, items->noderect(1).center());
        // CurrentItem is a global that holds the repository last opened. It has to name the node
        // that was double-clicked, here row 1.
        QCOMPARE(CurrentItem, std::string("site"));
        QWidget* dialog = shownwindow("ItemConfig");
        QVERIFY(dialog);
        // The dialog must not block the main window, so neither the dialog itself nor any other
        // window may be modal.
        QVERIFY(!dialog->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // No node looks selected that is not: at start-up neither tree has a current node, and
    // the first Down key selects the first node.
    void thecurrentnodeandtheselectionagree() {
        startmain();
        // Keyboard focus is given only inside the active window, so the focus checks below would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* tabs = window->findChild<QTabWidget*>("SSTab1");
        for (int tab : {0, 1}) {
            tabs->setCurrentIndex(tab);
            NameTree* names = tree(tab == 0 ? "TreeView1" : "TreeView2");
            names->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY_WITH_TIMEOUT(names->hasFocus(), 2000);
            // Checked after the tree has the focus, because an item view may make its first item
            // current on gaining focus without selecting it. Down would then go on from there to
            // the second node.
            QVERIFY(!names->currentIndex().isValid());
            QVERIFY(names->selectedrows().isEmpty());
            QTest::keyClick(names, Qt::Key_Down);
            QCOMPARE(names->selectedrows(), QList<int>({0}));
            QCOMPARE(names->currentIndex().row(), 0);
            QTest::keyClick(names, Qt::Key_Down);
            QCOMPARE(names->selectedrows(), QList<int>({1}));
            QCOMPARE(names->currentIndex().row(), 1);
            // Deselected with Ctrl and a click: no longer current either.
            QTest::mouseClick(names->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              names->noderect(1).center());
            QVERIFY(names->selectedrows().isEmpty());
            QVERIFY(!names->currentIndex().isValid());
            // With no current node left, Down starts again at row 0 and does not go on from row 1,
            // where the node was deselected.
            QTest::keyClick(names, Qt::Key_Down);
            QCOMPARE(names->selectedrows(), QList<int>({0}));
        }
    }

    void clickonarepositorynodemarksitexpanded() {
        startmain();
        NameTree* items = tree("TreeView1");
        QVERIFY(!items->isnodeexpanded(2));
        // Row 2 is the second proj node, so the mark has to go by the node and not by the
        // repository's name.
        clicknode(items, 2);
        QVERIFY(items->isnodeexpanded(2));
        QCOMPARE(items->selectedrows(), QList<int>({2}));
    }

    void openingauserdialogagainreplacestheopenone() {
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        QTest::mouseClick(button("adduser"), Qt::LeftButton);
        QWidget* first = shownwindow("UserConfig");
        QVERIFY(first);
        QTest::keyClicks(first->findChild<QLineEdit*>("UserName"), "typed");
        // A QPointer turns null when its widget is deleted, while `first` would be left dangling.
        // That makes it possible to ask afterwards whether the old dialog is gone.
        QPointer<QWidget> firstalive(first);

        clicknode(tree("TreeView2"), 1);
        QTest::mouseClick(button("editUser"), Qt::LeftButton);
        // Carries out pending deletions, so that the replaced dialog is really gone before it is
        // checked and counted.
        flushdeletes();
        QVERIFY(!firstalive);
        QCOMPARE(windowcount("UserConfig"), 1);
        QWidget* second = shownwindow("UserConfig");
        QCOMPARE(second->windowTitle(), utf8("编辑用户"));
        // bob, and not the text typed into the dialog that was replaced: nothing is carried over.
        QCOMPARE(second->findChild<QLineEdit*>("UserName")->text(), QStringLiteral("bob"));

        QTest::mouseClick(button("adduser"), Qt::LeftButton);
        flushdeletes();
        QCOMPARE(windowcount("UserConfig"), 1);
        QCOMPARE(shownwindow("UserConfig")->windowTitle(), utf8("添加用户"));
        // The third opening goes from editing back to adding, so the name must be empty again and
        // not still bob.
        QCOMPARE(shownwindow("UserConfig")->findChild<QLineEdit*>("UserName")->text(), QString());
    }

    void theuserdialoggetsitscaptionafteritisshown_data() {
        QTest::addColumn<QString>("buttonname");
        QTest::addColumn<QString>("caption");
        QTest::newRow("adduser") << "adduser" << utf8("添加用户");
        QTest::newRow("editUser") << "editUser" << utf8("编辑用户");
    }
    void theuserdialoggetsitscaptionafteritisshown() {
        QFETCH(QString, buttonname);
        QFETCH(QString, caption);
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        // Only editUser needs a selected node; for adduser the selection makes no difference.
        clicknode(tree("TreeView2"), 0);
        QStringList captions;  // of the user dialog, as it is shown
        OnShow spy([&captions](QWidget* shown) {
            if (shown->objectName() == "UserConfig") captions << shown->windowTitle();
        });
        QTest::mouseClick(button(buttonname.toUtf8().constData()), Qt::LeftButton);
        // One entry, and that one empty: the dialog was shown a single time and had no caption at
        // that moment. The caption follows before the click has returned, as the next check shows.
        QCOMPARE(captions, QStringList({QString()}));
        QCOMPARE(shownwindow("UserConfig")->windowTitle(), caption);
    }

    void openingtherulesdialogagainreplacestheopenone() {
        startmain();
        NameTree* items = tree("TreeView1");
        clicknode(items, 0);
        QTest::mouseClick(button("ItemConfigbtn"), Qt::LeftButton);
        // Held by a QPointer, so the check after the second click can tell that this dialog was
        // deleted and not merely hidden.
        QPointer<QWidget> first(shownwindow("ItemConfig"));
        QVERIFY(first);
        clicknode(items, 1);
        QTest::mouseClick(button("ItemConfigbtn"), Qt::LeftButton);
        flushdeletes();
        QVERIFY(!first);
        QCOMPARE(windowcount("ItemConfig"), 1);
        // CurrentItem has moved on with the second opening, from proj in row 0 to site in row 1.
        QCOMPARE(CurrentItem, std::string("site"));
    }

    void theprogramendsonlywhennodialogisleft_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("buttonname");
        QTest::addColumn<QString>("dialogname");
        QTest::newRow("UserConfig") << 1 << "adduser"
                                    << "UserConfig";
        QTest::newRow("ItemConfig") << 0 << "ItemConfigbtn"
                                    << "ItemConfig";
        QTest::newRow("ItemAdd") << 0 << "Additembtn"
                                 << "ItemAdd";
    }
    void theprogramendsonlywhennodialogisleft() {
        QFETCH(int, tab);
        QFETCH(QString, buttonname);
        QFETCH(QString, dialogname);
        startmain();
        bool ended = false;
        // The signal is only recorded in a flag, so the test can ask after each closing whether
        // the program would have ended by then.
        connect(window.get(), &Main::ended, this, [&ended] { ended = true; });
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(tab);
        // Needed for ItemConfigbtn, which opens nothing without a selected repository. The other
        // two buttons do not depend on it.
        tree("TreeView1")->selectnode(0);
        QTest::mouseClick(button(buttonname.toUtf8().constData()), Qt::LeftButton);
        QWidget* dialog = shownwindow(dialogname.toUtf8().constData());
        QVERIFY(dialog);
        window->close();
        flushdeletes();
        // The main window is closed but its dialog stays visible, even the kinds that have the
        // main window as their parent. ended() may come only once that dialog is closed too.
        QVERIFY(!ended);
        QVERIFY(dialog->isVisible());
        dialog->close();
        flushdeletes();
        QVERIFY(ended);
    }

    void theprogramrunsuntilthemainwindowcloses() {
        // Replaces the fixture's file, whose repeated section would bring up a report at start-up
        // and hold the program at that box.
        installation->write("conf/authz", "[proj:/]\r\nalice = rw\r\n");
        makerepository("proj");
        // Once the program runs: close its window, or, when there is none, end the program at
        // once with a code that the check refuses.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* main = shownwindow("Main"))
                main->close();
            else
                guard->endall();
        });
        // runprogram() returns only when the program ends, so the closing has to be arranged
        // beforehand, by the timer that fires in its event loop.
        QCOMPARE(runprogram(), 0);
        // The setting belongs to the whole application and is true by Qt's default. It is put back
        // for the tests that run after this one in the same process.
        QApplication::setQuitOnLastWindowClosed(true);
    }

    // The fixture's access file holds proj twice, which svnserve refuses.
    void afilethatsvnserverefusesisreportedatstartup() {
        // alice stands here only once, and both repositories exist, which leaves the repeated
        // section as the one thing to report.
        installation->write("conf/passwd", "[users]\r\nalice = a\r\n");
        makerepository("proj");
        makerepository("site");
        // Closes the window half a second into the run, leaving time for the report to come up
        // first.
        QTimer::singleShot(500, this, [] {
            if (QWidget* window = shownwindow("Main")) window->close();
        });
        BoxAnswerer answers;
        QCOMPARE(runprogram(), 0);
        QApplication::setQuitOnLastWindowClosed(true);
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen[0].title, utf8("请注意"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        QCOMPARE(
            answers.seen[0].text,
            utf8("svnserve 无法使用这个访问权限文件，第 6 行有错误：同一个节出现了不止一次。\r\n"
                 "在它被修正之前，svnserve 会拒绝所有连接。\r\n\r\n") +
                QString::fromLocal8Bit(installation->path("conf/authz").c_str()) +
                "\r\n6: [proj:/]");
    }

    void astartupthatcannotreadafilesayswhyandendswithoutawindow() {
        QVERIFY(removefile("conf/authz"));
        // -1 stands for no box seen yet, and the test for a negative value keeps only the count at
        // the first box. The 0 expected at the end therefore says two things: a box did appear,
        // and no main window was there at the time.
        int windowsduringbox = -1;
        OnShow counter([&windowsduringbox](QWidget* shown) {
            if (qobject_cast<QMessageBox*>(shown) && windowsduringbox < 0)
                windowsduringbox = windowcount("Main");
        });
        // A start-up that went on regardless would wait for a window nobody closes.
        QTimer peek;
        connect(&peek, &QTimer::timeout, this, [this] {
            if (shownwindow("Main")) guard->endall();
        });
        // An interval of 0 fires again each time the event loop has nothing else to do, so a main
        // window would be noticed soon after it is shown.
        peek.start(0);
        BoxAnswerer answers;
        // The exit code is 1, which also tells this ending from one forced by the guard.
        QCOMPARE(runprogram(), 1);
        QCOMPARE(answers.seen.size(), 1);
        // The box gives just the system's reason for a missing file, without a path. strerror()
        // answers in the local encoding, hence the conversion.
        QCOMPARE(answers.seen[0].text, QString::fromLocal8Bit(std::strerror(ENOENT)));
        QCOMPARE(answers.seen[0].title, utf8("错误"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(windowsduringbox, 0);
        QCOMPARE(windowcount("Main"), 0);
    }

    // The guard itself: a wait that nothing would end is ended, and the test learns of it.
    void theguardendsawaitthatnothingelsewould() {
        LoopGuard bounded(50);
        QMessageBox box(QMessageBox::NoIcon, "unanswered", "unanswered", QMessageBox::Ok);
        box.setProperty("orvane_answered", true);  // no answerer takes it
        QElapsedTimer clock;
        clock.start();
        // The code of a box that was turned away. A pressed button would have given that button's
        // own value, so this shows that the guard ended the wait and not an answer.
        QCOMPARE(box.exec(), int(QDialog::Rejected));
        QVERIFY(bounded.expired());
        // The guard is set to 50 ms; the far wider limit keeps a slow machine from failing the
        // test while still excluding a wait that ran on.
        QVERIFY(clock.elapsed() < 5000);

        {
            // A bare event loop has no window that could be closed, so the guard has to end the
            // loop itself, and exec() returns the guard's own code. The first guard has already
            // expired, so this needs a new one.
            LoopGuard loop(50);
            QEventLoop idle;
            QCOMPARE(idle.exec(), EndedByGuard);
            QVERIFY(loop.expired());
        }
        // Later waits are waits again: a box waits for its answer.
        BoxAnswerer answers({QMessageBox::Cancel});
        QMessageBox later(QMessageBox::NoIcon, "later", "later",
                          QMessageBox::Ok | QMessageBox::Cancel);
        // Cancel and not Rejected: the box stayed open until it was answered, although `bounded`
        // is still in scope and has expired.
        QCOMPARE(later.exec(), int(QMessageBox::Cancel));
        QCOMPARE(answers.texts(), QStringList({"later"}));
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
