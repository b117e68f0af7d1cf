// The access rules dialog through the main window: ticks from the rules, the saved section,
// write implies read, cancel, the failing load and save, scrolling to every row, the keyboard,
// whole names, svnserve's actual access and the checkout address. The rows are read and
// ticked through the model of the item view UserRows.
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <optional>

#include "config/filelock.h"
#include "config/installation.h"
#include "support/childprocess.h"
#include "tools/repository.h"
#include "ui/lockwaitcursor.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "ui/userrows.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace {

using Ticks = QList<QPair<bool, bool>>;  // read and write box of each row

}  // namespace

// Drives the access rules dialog from end to end: a test writes the password and access files with
// start(), opens the dialog through the main window's own tree and button with open(), changes
// ticks, then saves or leaves and compares the message boxes and the bytes of conf/authz. The rows
// come from conf/passwd and the ticks from the repository's sections in conf/authz. Installation
// and main window belong to the fixture and are set up and closed around each test by init() and
// cleanup(). A BoxAnswerer has to exist before the click that brings up a box, because its texts
// are compared as soon as that click returns.
class ItemConfigTest : public QObject, public WindowFixture {
    Q_OBJECT

    // The repository "proj" exists; the other names of the access file are sections only.
    void start(const std::string& passwd, const std::string& authz) {
        // Both files and the folder are in place before the main window starts. A test that needs
        // a file to be missing or changed alters it after start(), and whether that happens before
        // or after open() decides which read of the file it affects.
        installation->write("conf/passwd", passwd);
        installation->write("conf/authz", authz);
        makefolder("backupsys/svnroot/proj");
        startmain();
    }
    // Opens the dialog for the repository node in that row.
    QWidget* open(int row = 0) {
        // Nodes are counted in the order of the sections in the access file, not by folders: with
        // "[other:/]" before "[proj:/]", proj is row 1. The click on the node has to come first,
        // since it selects the repository the button then works on. The result is null when no
        // dialog came up.
        auto* items = window->findChild<NameTree*>("TreeView1");
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->noderect(row).center());
        QTest::mouseClick(window->findChild<QPushButton*>("ItemConfigbtn"), Qt::LeftButton);
        return shownwindow("ItemConfig");
    }
    static QAbstractItemView* view(QWidget* dialog) {
        return dialog->findChild<QAbstractItemView*>("UserRows");
    }
    static QAbstractItemModel* model(QWidget* dialog) { return view(dialog)->model(); }
    static int columnof(const char* column) {
        // Every string other than "read" selects the write column.
        return QByteArray(column) == "read" ? UserRows::ReadColumn : UserRows::WriteColumn;
    }
    static QModelIndex cell(QWidget* dialog, int row, int column) {
        return model(dialog)->index(row, column);
    }
    static bool ticked(QWidget* dialog, const char* column, int row) {
        // A cell without a check state yields an empty variant, whose value converts to
        // Qt::Unchecked, so such a cell counts as not ticked.
        return cell(dialog, row, columnof(column))
                   .data(Qt::CheckStateRole)
                   .value<Qt::CheckState>() == Qt::Checked;
    }
    // As a click on the box would: through the model, which ties read and write together.
    static void click(QWidget* dialog, const char* column, int row) {
        // The new state is the opposite of the present one, so two calls on the same box can
        // cancel out. A refused setData() marks the test as failed but returns from this helper
        // only; the calling test runs on.
        QVERIFY(model(dialog)->setData(cell(dialog, row, columnof(column)),
                                       ticked(dialog, column, row) ? Qt::Unchecked : Qt::Checked,
                                       Qt::CheckStateRole));
    }
    static QString name(QWidget* dialog, int row) {
        return cell(dialog, row, UserRows::NameColumn).data().toString();
    }
    static QString actual(QWidget* dialog, int row) {
        return cell(dialog, row, UserRows::ActualColumn).data().toString();
    }
    static int rows(QWidget* dialog) { return model(dialog)->rowCount(); }
    static Ticks ticks(QWidget* dialog) {
        Ticks result;
        // One pair for each row in row order, read before write. Comparing the whole list
        // therefore also checks the number of rows.
        for (int k = 0; k < rows(dialog); ++k)
            result.append({ticked(dialog, "read", k), ticked(dialog, "write", k)});
        return result;
    }
    // A real click of the mouse in that cell, scrolled into view first.
    static void mouseclick(QWidget* dialog, int row, int column, bool left = false) {
        QAbstractItemView* rowsview = view(dialog);
        rowsview->scrollTo(cell(dialog, row, column));
        // The rectangle is in viewport coordinates and changes with scrolling, so it is taken
        // after scrollTo(); taken earlier, the click could land on another row.
        const QRect place = rowsview->visualRect(cell(dialog, row, column));
        // Three pixels from the left edge hits the box itself, while the centre of the cell hits
        // its caption.
        QTest::mouseClick(rowsview->viewport(), Qt::LeftButton, {},
                          left ? QPoint(place.left() + 3, place.center().y()) : place.center());
    }

private slots:
    void init() { begin(); }
    // Runs after each test, a failed one included. Anything in the list end() returns fails the
    // test that just ran.
    void cleanup() { QCOMPARE(end(), QStringList()); }

    // Each row gives the password file, the body of the [proj:/] section and the expected ticks,
    // alice before bob. The test itself wraps the body in sections that must not count.
    void rowsaretickedfromtherules_data() {
        QTest::addColumn<QString>("passwd");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<Ticks>("expected");
        const QString users = "[users]\r\nalice = a\r\nbob = b\r\n";
        QTest::newRow("r") << users << "alice = r\r\n" << Ticks{{true, false}, {false, false}};
        QTest::newRow("rw") << users << "bob = rw\r\n" << Ticks{{false, false}, {true, true}};
        // Ticks read from the file are shown as they stand: write without read stays that way.
        // Write brings read along when a box is changed, not when the rules are loaded.
        QTest::newRow("w alone") << users << "alice = w\r\n"
                                 << Ticks{{false, true}, {false, false}};
        // An empty value and a line without an equals sign both grant nothing.
        QTest::newRow("empty access") << users << "alice = \r\nbob\r\n"
                                      << Ticks{{false, false}, {false, false}};
        // The value is searched for the letters r and w: "read" holds an r and no w, so it ticks
        // read; "xwx" holds a w and no r, so it ticks write.
        QTest::newRow("letters anywhere") << users << "alice = read\r\nbob = xwx\r\n"
                                          << Ticks{{true, false}, {false, true}};
        QTest::newRow("upper case letters") << users << "alice = RW\r\n"
                                            << Ticks{{false, false}, {false, false}};
        // User names are compared with case, so "Alice" is not the account "alice".
        QTest::newRow("name in other case") << users << "Alice = rw\r\nBOB = r\r\n"
                                            << Ticks{{false, false}, {false, false}};
        // Several lines for one user are joined, and a later one takes nothing back: r and w give
        // alice both boxes, and the empty "bob = " leaves the rw before it in force.
        QTest::newRow("rules add up") << users << "alice = r\r\nalice = w\r\nbob = rw\r\nbob = \r\n"
                                      << Ticks{{true, true}, {true, true}};
        QTest::newRow("no space around equals") << users << "alice=rw\r\n"
                                                << Ticks{{true, true}, {false, false}};
        QTest::newRow("comment") << users << "# alice = rw\r\n"
                                 << Ticks{{false, false}, {false, false}};
        // One account for svnserve, one row.
        QTest::newRow("user listed twice") << "[users]\r\nalice = a\r\nbob = b\r\nalice=c\r\n"
                                           << "alice = rw\r\n"
                                           << Ticks{{true, true}, {false, false}};
        // The null string is told apart from an empty one below: it leaves out the section header
        // as well as the rules.
        QTest::newRow("no section") << users << QString() << Ticks{{false, false}, {false, false}};
    }
    void rowsaretickedfromtherules() {
        QFETCH(QString, passwd);
        QFETCH(QString, rules);
        QFETCH(Ticks, expected);
        const std::string section = rules.isNull() ? "" : "[proj:/]\r\n" + rules.toStdString();
        // The rw rules of another repository and of the path /trunk must not reach the ticks. The
        // empty [proj:/] at the end must not clear what an earlier section gave, and it keeps proj
        // in the tree when the row has no section of its own.
        start(passwd.toStdString(), "[other:/]\r\nalice = rw\r\nbob = rw\r\n" + section +
                                        "[proj:/trunk]\r\nalice = rw\r\n[proj:/]\r\n");
        // Section "other" comes first in the access file, so proj is the second node.
        QWidget* dialog = open(1);
        QVERIFY(dialog);
        QCOMPARE(CurrentItem, std::string("proj"));
        QCOMPARE(ticks(dialog), expected);
        QCOMPARE(name(dialog, 0), QStringLiteral("alice"));
        QCOMPARE(name(dialog, 1), QStringLiteral("bob"));
        QCOMPARE(model(dialog)->headerData(UserRows::ReadColumn, Qt::Horizontal).toString(),
                 utf8("读权限"));
        QCOMPARE(model(dialog)->headerData(UserRows::WriteColumn, Qt::Horizontal).toString(),
                 utf8("写权限"));
    }

    void asectionofthesamerepositorylatercountstoo() {
        // Both [proj:/] sections count, alice from the first and bob from the second. Bob's rw
        // stands under another repository, so his write box must stay empty.
        start("[users]\r\nalice = a\r\nbob = b\r\n",
              "[proj:/]\r\nalice = r\r\n[x:/]\r\nbob = rw\r\n[proj:/]\r\nbob = r\r\n");
        QWidget* dialog = open();
        QCOMPARE(ticks(dialog), (Ticks{{true, false}, {true, false}}));
    }

    void savingreplacesthesectionwiththetickedrows() {
        start(
            "[users]\r\nalice = a\r\nbob = b\r\ncarol = c\r\ndave = d\r\n",
            "[groups]\r\nteam = alice\r\n[proj:/]\r\nalice = r\r\n# note\r\n@team = rw\r\nghost = "
            "rw\r\n[other:/]\r\nx = r\r\n");
        QWidget* dialog = open();
        // Four rows for four accounts: "ghost" has a rule but no account, and "@team" is a group,
        // so neither gets a row.
        QCOMPARE(ticks(dialog),
                 (Ticks{{true, false}, {false, false}, {false, false}, {false, false}}));
        click(dialog, "write", 1);  // bob: write alone becomes read and write
        click(dialog, "read", 2);
        click(dialog, "read", 3);
        // Read is already ticked here, so dave ends with the same rw that a single click on write
        // gives bob.
        click(dialog, "write", 3);
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存成功！")}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The section is taken out of its place and written anew at the end of the file. Its
        // comment and its group rule are kept and come first, then one line for each ticked row in
        // row order. The rule of "ghost", who has no account, is dropped, and the other sections
        // stay untouched.
        QCOMPARE(installation->read("conf/authz"),
                 std::string("[groups]\r\nteam = alice\r\n[other:/]\r\nx = r\r\n\r\n[proj:/]\r\n# "
                             "note\r\n@team = rw\r\nalice = r\r\nbob = rw\r\ncarol = r\r\ndave = "
                             "rw\r\n\r\n"));
        flushdeletes();
        QCOMPARE(windowcount("ItemConfig"), 0);
    }

    void savingwithnothingtickedleavestheheaderalone() {
        start("[users]\r\nalice = a\r\n", "[proj:/]\r\nalice = rw\r\n");
        QWidget* dialog = open();
        click(dialog, "read", 0);  // takes write away too
        QCOMPARE(ticks(dialog), (Ticks{{false, false}}));
        BoxAnswerer answers;
        QTest::keyClick(dialog->findChild<QPushButton*>("Command1"), Qt::Key_Return);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存成功！")}));
        // The header has to survive without rules: the tree takes its nodes from the sections, and
        // a save that finds no section treats the repository as deleted.
        QCOMPARE(installation->read("conf/authz"), std::string("\r\n[proj:/]\r\n\r\n"));
    }

    void afailedsavekeepsthedialogwithreadticked() {
        start("[users]\r\nalice = a\r\nbob = b\r\n", "[proj:/]\r\n");
        QWidget* dialog = open();
        click(dialog, "write", 0);
        // A folder in place of the file makes the save fail. That has to be reported as a failed
        // save, not as a deleted repository.
        QVERIFY(replacebyfolder("conf/authz"));
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存失败！")}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        flushdeletes();
        QCOMPARE(shownwindow("ItemConfig"), dialog);
        // The unsaved ticks are still there after the failure, so the user can try again without
        // setting them anew.
        QCOMPARE(ticks(dialog), (Ticks{{true, true}, {false, false}}));
    }

    void cancelclosesandsavesnothing() {
        const std::string authz = "[proj:/]\r\nalice = r\r\n\r\n";
        start("[users]\r\nalice = a\r\n", authz);
        QWidget* dialog = open();
        // An unsaved change is needed here, or a cancel that saved by mistake could leave much the
        // same file.
        click(dialog, "write", 0);
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        flushdeletes();
        QCOMPARE(windowcount("ItemConfig"), 0);
        QCOMPARE(installation->read("conf/authz"), authz);
    }

    void anaccessfilethatcannotbereadopensnodialogandsaysnothing() {
        start("[users]\r\nalice = a\r\n", "[proj:/]\r\n");
        // The file goes after the main window has started and before the dialog opens, so it is
        // the dialog's own read that fails.
        QVERIFY(removefile("conf/authz"));
        BoxAnswerer answers;
        QVERIFY(!open());
        QCOMPARE(windowcount("ItemConfig"), 0);
        QCOMPARE(answers.seen.size(), 0);
    }

    void apasswordfilethatcannotbereadgivesnorows() {
        start("[users]\r\nalice = a\r\n", "[proj:/]\r\nalice = rw\r\n");
        QVERIFY(removefile("conf/passwd"));
        QWidget* dialog = open();
        QVERIFY(dialog);
        QCOMPARE(rows(dialog), 0);
        // Keys in the empty rows do nothing.
        view(dialog)->setFocus(Qt::TabFocusReason);
        for (auto key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Space, Qt::Key_End})
            QTest::keyClick(view(dialog), key);
        QVERIFY(!view(dialog)->currentIndex().isValid());
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存成功！")}));
        // With no ticked row there is no user to look up, so the missing password file does not
        // stop this save. Alice's old rule is not carried over, because she has no row. Compare
        // tickedrowsandnopasswordfilesavenothing(), where a ticked row makes the save fail.
        QCOMPARE(installation->read("conf/authz"), std::string("\r\n[proj:/]\r\n\r\n"));
    }

    void thefocusstartsonsaveandtherowsfollowthebuttons() {
        start("[users]\r\nalice = a\r\nbob = b\r\n", "[proj:/]\r\n");
        QWidget* dialog = open();
        auto* save = dialog->findChild<QPushButton*>("Command1");
        QCOMPARE(dialog->focusWidget(), save);
        QCOMPARE(dialog->windowTitle(), utf8("项目权限设置"));
        QList<QWidget*> order;
        // The focus chain is a ring through all widgets of the window, so the walk ends when it is
        // back at the save button. Widgets that Tab skips, such as labels, are filtered out by
        // their focus policy.
        for (QWidget* next = save->nextInFocusChain(); next != save;
             next = next->nextInFocusChain())
            if (next->focusPolicy() & Qt::TabFocus) order.append(next);
        // The rows are one stop: the arrow keys go from box to box within it.
        const QList<QWidget*> expected{dialog->findChild<QPushButton*>("Command2"), view(dialog)};
        QCOMPARE(order, expected);
    }

    void thelastof200rowscanbescrolledtoandticked() {
        std::string passwd = "[users]\r\n";
        for (int i = 0; i < 200; ++i) passwd += "user" + std::to_string(i) + " = p\r\n";
        start(passwd, "[proj:/]\r\n");
        QWidget* dialog = open();
        QCOMPARE(rows(dialog), 200);
        QAbstractItemView* rowsview = view(dialog);
        QCOMPARE(name(dialog, 199), QStringLiteral("user199"));
        const QRect visible = rowsview->viewport()->rect();
        // The last row must be out of view at first, or finding it in view later would prove
        // nothing about scrolling.
        QVERIFY(
            !visible.intersects(rowsview->visualRect(cell(dialog, 199, UserRows::WriteColumn))));

        QScrollBar* bar = rowsview->verticalScrollBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
        // How far a click near the end of the bar scrolls depends on the style, so the value is
        // then set to the maximum outright.
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        for (int column : {UserRows::NameColumn, UserRows::ReadColumn, UserRows::WriteColumn})
            QVERIFY(visible.contains(rowsview->visualRect(cell(dialog, 199, column))));
        // The last row ends the view: no empty space below it.
        const QRect last = rowsview->visualRect(cell(dialog, 199, UserRows::WriteColumn));
        // A gap of less than one row height is allowed, since the viewport need not be a whole
        // number of rows high.
        QVERIFY(visible.bottom() - last.bottom() < last.height());
        QCOMPARE(rowsview->indexAt(last.center()), cell(dialog, 199, UserRows::WriteColumn));
        QTest::mouseClick(rowsview->viewport(), Qt::LeftButton, {}, last.center());
        QVERIFY(ticked(dialog, "write", 199));
        QVERIFY(ticked(dialog, "read", 199));
    }

    // A dialog left open while the main window deletes a user writes no rule for that user:
    // a new user of that name later would inherit it.
    void auserdeletedmeanwhilegetsnorule() {
        // The tree shows sections, so alpha is node 0 and the folder "proj" made by start() has no
        // node.
        start("[users]\r\nalice = a\r\nbob = b\r\n", "[alpha:/]\r\nalice = rw\r\nbob = r\r\n");
        QVERIFY(makefolder("backupsys/svnroot/alpha"));
        QWidget* dialog = open(0);
        QCOMPARE(CurrentItem, std::string("alpha"));
        QCOMPARE(ticks(dialog), (Ticks{{true, true}, {true, false}}));
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        window->findChild<NameTree*>("TreeView2")->selectnode(1);
        {
            // The inner block ends this answerer before the next one is made, so each one sees
            // just the boxes of its own step.
            BoxAnswerer deleted({QMessageBox::Yes});
            QTest::mouseClick(window->findChild<QPushButton*>("deluser"), Qt::LeftButton);
            QCOMPARE(deleted.texts(), QStringList({utf8("确认要删除此用户吗？\n\nbob")}));
        }
        QCOMPARE(installation->read("conf/passwd"), std::string("[users]\r\nalice = a\r\n\r\n"));
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存成功！")}));
        // Bob was ticked for read when the dialog opened. The save checks the ticked rows against
        // the password file as it is now and leaves him out, while alice keeps her rw.
        QCOMPARE(installation->read("conf/authz"),
                 std::string("\r\n[alpha:/]\r\nalice = rw\r\n\r\n"));
    }

    // A dialog left open while the main window deletes its repository writes nothing: the
    // section would come back for a repository that is not there.
    void arepositorydeletedmeanwhilegetsnosectionback() {
        start("[users]\r\nalice = a\r\n", "[ghost:/]\r\nalice = rw\r\n[keep:/]\r\nalice = r\r\n");
        QVERIFY(makefolder("backupsys/svnroot/ghost/db"));
        QVERIFY(makefolder("backupsys/svnroot/keep/db"));
        QWidget* dialog = open(0);
        QCOMPARE(CurrentItem, std::string("ghost"));
        click(dialog, "write", 0);
        {
            BoxAnswerer deleted({QMessageBox::Yes});
            QTest::mouseClick(window->findChild<QPushButton*>("delitembtn"), Qt::LeftButton);
            QCOMPARE(deleted.texts(),
                     QStringList({utf8("确认要删除此库吗？移除后将无法恢复!!\n\nghost"),
                                  utf8("库已经被移除！")}));
        }
        // Taken after the deletion and before the save, so the comparison below shows that the
        // refused save did not change a byte.
        const std::string authz = installation->read("conf/authz");
        QVERIFY(authz.find("ghost") == std::string::npos);
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("此库已经被删除，权限设置没有保存。")}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(installation->read("conf/authz"), authz);
        flushdeletes();
        // Unlike after a failed save, the dialog closes here: with the repository gone, trying
        // again would be of no use.
        QCOMPARE(windowcount("ItemConfig"), 0);
        QCOMPARE(nodetexts(window->findChild<NameTree*>("TreeView1")), QStringList({"keep"}));
    }

    // Which ticked rows still are users cannot be known: nothing is written, the dialog stays.
    void tickedrowsandnopasswordfilesavenothing() {
        const std::string authz = "[proj:/]\r\nalice = r\r\n";
        start("[users]\r\nalice = a\r\n", authz);
        QWidget* dialog = open();
        // The rows were read while the file still existed, so alice stays ticked in the dialog; it
        // is the second read, during the save, that fails.
        QVERIFY(removefile("conf/passwd"));
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存失败！")}));
        QCOMPARE(installation->read("conf/authz"), authz);
        flushdeletes();
        QCOMPARE(shownwindow("ItemConfig"), dialog);
    }
    // A repository whose section went meanwhile is deleted too, even while its folder is
    // still being removed: the save would bring the section back.
    void arepositorywhosesectionwentmeanwhilegetsnosectionback() {
        start("[users]\r\nalice = a\r\n", "[proj:/]\r\nalice = r\r\n");
        QWidget* dialog = open();
        click(dialog, "write", 0);
        // The section is removed behind the dialog's back while the folder "proj" stays, which
        // shows that the save goes by the section and not by the folder.
        installation->write("conf/authz", "[other:/]\r\n");
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("此库已经被删除，权限设置没有保存。")}));
        QCOMPARE(installation->read("conf/authz"), std::string("[other:/]\r\n"));
    }

    // A click anywhere on a box's cell ticks it, as a click on a check box's caption does;
    // a tick for write ticks read, taking read away takes write away.
    void amouseclickticksaboxanditspartner() {
        start("[users]\r\nalice = a\r\nbob = b\r\n", "[proj:/]\r\n");
        QWidget* dialog = open();
        mouseclick(dialog, 0, UserRows::WriteColumn);
        QCOMPARE(ticks(dialog), (Ticks{{true, true}, {false, false}}));
        mouseclick(dialog, 0, UserRows::ReadColumn, true);  // on the box itself
        QCOMPARE(ticks(dialog), (Ticks{{false, false}, {false, false}}));
        mouseclick(dialog, 1, UserRows::ReadColumn);  // on its caption
        QCOMPARE(ticks(dialog), (Ticks{{false, false}, {true, false}}));
        mouseclick(dialog, 1, UserRows::NameColumn);  // the name ticks nothing
        QCOMPARE(ticks(dialog), (Ticks{{false, false}, {true, false}}));
        // Two clicks in a row are two clicks, as on a check box.
        const QRect place = view(dialog)->visualRect(cell(dialog, 1, UserRows::WriteColumn));
        // Bob starts with read alone. The first click makes it read and write, the second takes
        // write away and leaves read, so the ticks end as they began; a double click taken as one
        // click would leave write ticked.
        QTest::mouseDClick(view(dialog)->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(ticks(dialog), (Ticks{{false, false}, {true, false}}));
    }

    // Tab from the buttons to the rows, the arrows from box to box, Space ticks, Enter saves.
    void thekeyboardticksandsaves() {
        start("[users]\r\nalice = a\r\nbob = b\r\n", "[proj:/]\r\nbob = r\r\n");
        QWidget* dialog = open();
        QAbstractItemView* rowsview = view(dialog);
        // Two steps, from save to cancel and from cancel to the rows.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QCOMPARE(dialog->focusWidget(), rowsview);
        // The first key goes to the first box.
        QTest::keyClick(rowsview, Qt::Key_Space);
        // One Space both makes the first box current and ticks it; no arrow key is needed before
        // it.
        QCOMPARE(rowsview->currentIndex(), cell(dialog, 0, UserRows::ReadColumn));
        QCOMPARE(ticks(dialog), (Ticks{{true, false}, {true, false}}));
        QTest::keyClick(rowsview, Qt::Key_Right);
        QCOMPARE(rowsview->currentIndex(), cell(dialog, 0, UserRows::WriteColumn));
        QTest::keyClick(rowsview, Qt::Key_Right);  // the boxes are the end of a row
        QCOMPARE(rowsview->currentIndex(), cell(dialog, 0, UserRows::WriteColumn));
        QTest::keyClick(rowsview, Qt::Key_Space);
        QTest::keyClick(rowsview, Qt::Key_Down);
        QCOMPARE(rowsview->currentIndex(), cell(dialog, 1, UserRows::WriteColumn));
        QTest::keyClick(rowsview, Qt::Key_Left);
        // The second Left has nowhere to go: the name column is not a stop for the keys, just as
        // the column right of the write boxes is not.
        QTest::keyClick(rowsview, Qt::Key_Left);
        QCOMPARE(rowsview->currentIndex(), cell(dialog, 1, UserRows::ReadColumn));
        QTest::keyClick(rowsview, Qt::Key_Space);
        QCOMPARE(ticks(dialog), (Ticks{{true, true}, {false, false}}));
        QTest::keyClick(rowsview, Qt::Key_Space);
        QCOMPARE(ticks(dialog), (Ticks{{true, true}, {true, false}}));
        // Tab leaves the rows at once, whichever box is current, and comes round to the save
        // button.
        QTest::keyClick(rowsview, Qt::Key_Tab);
        QCOMPARE(dialog->focusWidget(), dialog->findChild<QPushButton*>("Command1"));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Backtab);
        QCOMPARE(dialog->focusWidget(), rowsview);
        BoxAnswerer answers;
        // Return in the rows saves as the button does, rather than acting on the current box.
        QTest::keyClick(rowsview, Qt::Key_Return);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存成功！")}));
        QCOMPARE(installation->read("conf/authz"),
                 std::string("\r\n[proj:/]\r\nalice = rw\r\nbob = r\r\n\r\n"));
        flushdeletes();
        QCOMPARE(windowcount("ItemConfig"), 0);
    }

    // Esc closes the dialog wherever the focus is, and saves nothing.
    void escapeclosesandsavesnothing() {
        const std::string authz = "[proj:/]\r\nalice = r\r\n";
        start("[users]\r\nalice = a\r\n", authz);
        QWidget* dialog = open();
        click(dialog, "write", 0);
        view(dialog)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view(dialog), Qt::Key_Escape);
        flushdeletes();
        QCOMPARE(windowcount("ItemConfig"), 0);
        QCOMPARE(installation->read("conf/authz"), authz);
    }

    // Names are shown whole: the column is as wide as the longest, up to a bound, and the
    // tool tip holds every name whole.
    void namesareshownwhole() {
        const std::string longname = "maximilianotto", toolong(400, 'w');
        start("[users]\r\nalice = a\r\n" + longname + " = b\r\n" + toolong + " = c\r\n",
              "[proj:/]\r\n");
        QWidget* dialog = open();
        QAbstractItemView* rowsview = view(dialog);
        // The same widget as view() finds, asked for as a table because column widths and
        // positions are not part of QAbstractItemView.
        auto* table = dialog->findChild<QTableView*>("UserRows");
        QVERIFY(table);
        const int width = table->columnWidth(UserRows::NameColumn);
        QVERIFY(width >
                rowsview->fontMetrics().horizontalAdvance(QString::fromStdString(longname)));
        // The 400 letters of the third name would push the boxes out of view, so the column stops
        // growing below half the dialog's width.
        QVERIFY(width < dialog->width() / 2);
        // The read column starts exactly where the name column ends, so the view is not scrolled
        // sideways.
        QCOMPARE(table->columnViewportPosition(UserRows::ReadColumn), width);
        QCOMPARE(cell(dialog, 1, UserRows::NameColumn).data(Qt::ToolTipRole).toString(),
                 QString::fromStdString(longname));
        QCOMPARE(cell(dialog, 2, UserRows::NameColumn).data(Qt::ToolTipRole).toString(),
                 QString::fromStdString(toolong));
        QCOMPARE(name(dialog, 2), QString::fromStdString(toolong));
        // The boxes of the longest row are still in view.
        QVERIFY(rowsview->viewport()->rect().contains(
            rowsview->visualRect(cell(dialog, 2, UserRows::WriteColumn))));
    }

    void thecheckoutaddressisshownwiththerepository() {
        start("[users]\r\nalice = a\r\n", "[proj:/]\r\n");
        QWidget* dialog = open();
        auto* label = dialog->findChild<QLabel*>("CheckoutAddress");
        QVERIFY(label && label->isVisible());
        const QString address = QString::fromStdString(checkoutaddress("proj"));
        QVERIFY(address.endsWith("/proj"));
        QCOMPARE(label->text(), utf8("库 proj 的检出地址：") + address);
        // geometry() is in the coordinates of the label's parent, so the comparison suits a label
        // placed directly in the frame.
        QVERIFY(dialog->findChild<QWidget*>("Frame1")->rect().contains(label->geometry()));
    }

    // The last column says what svnserve grants where the row's ticks do not, and why.
    void theactualaccessisshownwhereitdiffers_data() {
        QTest::addColumn<QString>("authz");
        QTest::addColumn<QStringList>("expected");  // the note of alice's and bob's row
        QTest::newRow("own rules") << "[proj:/]\r\nalice = rw\r\nbob = r\r\n"
                                   << QStringList({"", ""});
        QTest::newRow("a group") << "[groups]\r\nteam = alice\r\n[proj:/]\r\n@team = rw\r\n"
                                 << QStringList({utf8("实际权限：读写（@team = rw）"), ""});
        // Bob has no rule and gets read through "*". Alice's own rw already covers what "*" adds,
        // so her row needs no note.
        QTest::newRow("everybody reads") << "[proj:/]\r\n* = r\r\nalice = rw\r\n"
                                         << QStringList({"", utf8("实际权限：只读（* = r）")});
        // Alice's empty rule does not shut her out: grants add up, so "*" still gives her read and
        // write, the same as bob.
        QTest::newRow("no one but through everybody")
            << "[proj:/]\r\nalice =\r\n* = rw\r\n"
            << QStringList({utf8("实际权限：读写（* = rw）"), utf8("实际权限：读写（* = rw）")});
    }
    void theactualaccessisshownwhereitdiffers() {
        QFETCH(QString, authz);
        QFETCH(QStringList, expected);
        start("[users]\r\nalice = a\r\nbob = b\r\n", authz.toStdString());
        QWidget* dialog = open();
        QCOMPARE(QStringList({actual(dialog, 0), actual(dialog, 1)}), expected);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(cell(dialog, row, UserRows::ActualColumn).data(Qt::ToolTipRole).toString(),
                     expected[row]);
    }

    // The note follows the ticks: a row ticked as svnserve grants needs no note; a row whose
    // own rule decided has none once it is changed, since the save makes the new ticks its rule.
    void theactualaccessfollowstheticks() {
        start("[users]\r\nalice = a\r\nbob = b\r\n",
              "[groups]\r\nteam = alice\r\n[proj:/]\r\n@team = rw\r\nbob = r\r\n");
        QWidget* dialog = open();
        const QString note = utf8("实际权限：读写（@team = rw）");
        QCOMPARE(actual(dialog, 0), note);
        // Ticking write brings read along, which now equals the rw that @team grants, so the note
        // goes. Taking read away clears both boxes and the note returns.
        click(dialog, "write", 0);
        QCOMPARE(actual(dialog, 0), QString());
        click(dialog, "read", 0);
        QCOMPARE(actual(dialog, 0), note);
        QCOMPARE(actual(dialog, 1), QString());
        // Bob's ticks now say rw while the file still grants r, yet no note appears, because
        // saving turns these ticks into his rule.
        click(dialog, "write", 1);
        QCOMPARE(actual(dialog, 1), QString());
        // The note can be read: its column starts in view, the tool tip holds it whole.
        auto* table = dialog->findChild<QTableView*>("UserRows");
        QVERIFY(table->columnViewportPosition(UserRows::ActualColumn) < table->viewport()->width());
    }

    // While the save waits for another copy's lock the wait cursor is up, and it goes with
    // the wait.
    void thewaitcursorisupwhileasavewaitsforalock() {
        start("[users]\r\nalice = a\r\n", "[proj:/]\r\n");
        QWidget* dialog = open();
        click(dialog, "read", 0);
        QList<int> shapes;  // the top cursor each time the notifier was told
        // The wrapper calls the real handler first and records the cursor afterwards, so each
        // entry shows the state the handler left; -1 stands for no override cursor.
        setlockwaitnotifier([&shapes](bool waiting) {
            lockwaitcursor(waiting);
            shapes.append(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                         : -1);
        });
        const std::string marker = installation->path("held");
        {
            test::ChildProcess holder({ORVANE_LOCKCHILD, "hold", AuthzPath, marker, "700"});
            // The save must not start before the other process holds the lock, or it could get
            // through without waiting and the notifier would stay silent.
            QVERIFY(test::waitforfile(marker, std::chrono::seconds(10)));
            BoxAnswerer answers;
            QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
            QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存成功！")}));
            // The wait cursor is already gone when the box appears, not just after the save as a
            // whole has ended.
            QVERIFY(!answers.seen[0].cursoroverridden);
            QCOMPARE(holder.wait(std::chrono::seconds(10)), std::optional<int>(0));
        }
        // The notifier holds a reference to the local list, so it is taken out before that list
        // goes out of scope.
        setlockwaitnotifier(nullptr);
        // Exactly two calls: one at the start of the wait with the wait cursor up, one at its end
        // with no override left.
        QCOMPARE(shapes, QList<int>({Qt::WaitCursor, -1}));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(installation->read("conf/authz"),
                 std::string("\r\n[proj:/]\r\nalice = r\r\n\r\n"));
    }
};

// Supplies main() with the application object and runs the private slots in the order they are
// declared; a slot with a matching "_data" slot runs once for each of its rows.
QTEST_MAIN(ItemConfigTest)
#include "itemconfig_test.moc"
