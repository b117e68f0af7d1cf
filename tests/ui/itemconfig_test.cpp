// The access rules dialog through the main window: ticks from the rules, the saved section,
// write implies read, cancel, the failing load and save, and scrolling to every row.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "config/installation.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace {

using Ticks = QList<QPair<bool, bool>>;  // read and write box of each row

}  // namespace

class ItemConfigTest : public QObject, public WindowFixture {
    Q_OBJECT

    // The repository "proj" exists; the other names of the access file are sections only.
    void start(const std::string& passwd, const std::string& authz) {
        installation->write("conf/passwd", passwd);
        installation->write("conf/authz", authz);
        makefolder("backupsys/svnroot/proj");
        startmain();
    }
    // Opens the dialog for the repository node in that row.
    QWidget* open(int row = 0) {
        auto* items = window->findChild<NameTree*>("TreeView1");
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->noderect(row).center());
        QTest::mouseClick(window->findChild<QPushButton*>("ItemConfigbtn"), Qt::LeftButton);
        return shownwindow("ItemConfig");
    }
    static QCheckBox* check(QWidget* dialog, const char* column, int row) {
        return dialog->findChild<QCheckBox*>(QString::fromLatin1(column) + QString::number(row));
    }
    static int rows(QWidget* dialog) {
        int count = 0;
        while (dialog->findChild<QLabel*>(QStringLiteral("UserNames") + QString::number(count)))
            ++count;
        return count;
    }
    static Ticks ticks(QWidget* dialog) {
        Ticks result;
        for (int k = 0; k < rows(dialog); ++k)
            result.append(
                {check(dialog, "read", k)->isChecked(), check(dialog, "write", k)->isChecked()});
        return result;
    }

private slots:
    void init() { begin(); }
    void cleanup() { QCOMPARE(end(), QStringList()); }

    void rowsaretickedfromtherules_data() {
        QTest::addColumn<QString>("passwd");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<Ticks>("expected");
        const QString users = "[users]\r\nalice = a\r\nbob = b\r\n";
        QTest::newRow("r") << users << "alice = r\r\n" << Ticks{{true, false}, {false, false}};
        QTest::newRow("rw") << users << "bob = rw\r\n" << Ticks{{false, false}, {true, true}};
        QTest::newRow("w alone") << users << "alice = w\r\n"
                                 << Ticks{{false, true}, {false, false}};
        QTest::newRow("empty access") << users << "alice = \r\nbob\r\n"
                                      << Ticks{{false, false}, {false, false}};
        QTest::newRow("letters anywhere") << users << "alice = read\r\nbob = xwx\r\n"
                                          << Ticks{{true, false}, {false, true}};
        QTest::newRow("upper case letters") << users << "alice = RW\r\n"
                                            << Ticks{{false, false}, {false, false}};
        QTest::newRow("name in other case") << users << "Alice = rw\r\nBOB = r\r\n"
                                            << Ticks{{false, false}, {false, false}};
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
        QTest::newRow("no section") << users << QString() << Ticks{{false, false}, {false, false}};
    }
    void rowsaretickedfromtherules() {
        QFETCH(QString, passwd);
        QFETCH(QString, rules);
        QFETCH(Ticks, expected);
        const std::string section = rules.isNull() ? "" : "[proj:/]\r\n" + rules.toStdString();
        start(passwd.toStdString(), "[other:/]\r\nalice = rw\r\nbob = rw\r\n" + section +
                                        "[proj:/trunk]\r\nalice = rw\r\n[proj:/]\r\n");
        QWidget* dialog = open(1);
        QVERIFY(dialog);
        QCOMPARE(CurrentItem, std::string("proj"));
        QCOMPARE(ticks(dialog), expected);
        QCOMPARE(dialog->findChild<QLabel*>("UserNames0")->text(), QStringLiteral("alice"));
        QCOMPARE(dialog->findChild<QLabel*>("UserNames1")->text(), QStringLiteral("bob"));
        QCOMPARE(check(dialog, "read", 0)->text(), utf8("读权限"));
        QCOMPARE(check(dialog, "write", 0)->text(), utf8("写权限"));
    }

    void asectionofthesamerepositorylatercountstoo() {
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
        QCOMPARE(ticks(dialog),
                 (Ticks{{true, false}, {false, false}, {false, false}, {false, false}}));
        check(dialog, "write", 1)->click();  // bob: write alone becomes read and write
        check(dialog, "read", 2)->click();
        check(dialog, "read", 3)->click();
        check(dialog, "write", 3)->click();
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存成功！")}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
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
        check(dialog, "read", 0)->click();
        check(dialog, "write", 0)->click();
        BoxAnswerer answers;
        QTest::keyClick(dialog->findChild<QPushButton*>("Command1"), Qt::Key_Return);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存成功！")}));
        QCOMPARE(installation->read("conf/authz"), std::string("\r\n[proj:/]\r\n\r\n"));
    }

    void afailedsavekeepsthedialogwithreadticked() {
        start("[users]\r\nalice = a\r\nbob = b\r\n", "[proj:/]\r\n");
        QWidget* dialog = open();
        check(dialog, "write", 0)->click();
        QVERIFY(replacebyfolder("conf/authz"));
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存失败！")}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        flushdeletes();
        QCOMPARE(shownwindow("ItemConfig"), dialog);
        QCOMPARE(ticks(dialog), (Ticks{{true, true}, {false, false}}));
    }

    void cancelclosesandsavesnothing() {
        const std::string authz = "[proj:/]\r\nalice = r\r\n\r\n";
        start("[users]\r\nalice = a\r\n", authz);
        QWidget* dialog = open();
        check(dialog, "write", 0)->click();
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        flushdeletes();
        QCOMPARE(windowcount("ItemConfig"), 0);
        QCOMPARE(installation->read("conf/authz"), authz);
    }

    void anaccessfilethatcannotbereadopensnodialogandsaysnothing() {
        start("[users]\r\nalice = a\r\n", "[proj:/]\r\n");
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
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存成功！")}));
        QCOMPARE(installation->read("conf/authz"), std::string("\r\n[proj:/]\r\n\r\n"));
    }

    void thefocusstartsonsaveandtherowsfollowthebuttons() {
        start("[users]\r\nalice = a\r\nbob = b\r\n", "[proj:/]\r\n");
        QWidget* dialog = open();
        auto* save = dialog->findChild<QPushButton*>("Command1");
        QCOMPARE(dialog->focusWidget(), save);
        QCOMPARE(dialog->windowTitle(), utf8("项目权限设置"));
        QList<QWidget*> order;
        for (QWidget* next = save->nextInFocusChain(); next != save;
             next = next->nextInFocusChain())
            if (next->focusPolicy() & Qt::TabFocus) order.append(next);
        QList<QWidget*> expected{dialog->findChild<QPushButton*>("Command2")};
        if (dialog->findChild<QWidget*>("VScroll1")->focusPolicy() & Qt::TabFocus)
            expected.append(dialog->findChild<QWidget*>("VScroll1"));
        expected << check(dialog, "read", 0) << check(dialog, "write", 0)
                 << check(dialog, "read", 1) << check(dialog, "write", 1);
        QCOMPARE(order, expected);
    }

    void thelastof200rowscanbescrolledtoandticked() {
        std::string passwd = "[users]\r\n";
        for (int i = 0; i < 200; ++i) passwd += "user" + std::to_string(i) + " = p\r\n";
        start(passwd, "[proj:/]\r\n");
        QWidget* dialog = open();
        QCOMPARE(rows(dialog), 200);
        auto* area = dialog->findChild<QScrollArea*>("VScroll1");
        auto* panel = dialog->findChild<QWidget*>("Picture1");
        QVERIFY(area && panel);
        QCOMPARE(area->widget(), panel);
        QLabel* last = dialog->findChild<QLabel*>("UserNames199");
        QCheckBox* lastwrite = check(dialog, "write", 199);
        const QRect visible = area->viewport()->rect();
        QVERIFY(!visible.contains(lastwrite->geometry().translated(panel->pos())));

        QScrollBar* bar = area->verticalScrollBar();
        QCOMPARE(bar->maximum(), panel->height() - area->viewport()->height());
        // The panel ends just below its last row.
        QVERIFY(panel->height() - last->geometry().bottom() < 23);
        QVERIFY(panel->height() > last->geometry().bottom());
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        for (QWidget* control : {static_cast<QWidget*>(last), static_cast<QWidget*>(lastwrite),
                                 static_cast<QWidget*>(check(dialog, "read", 199))})
            QVERIFY(visible.contains(
                QRect(control->mapTo(area->viewport(), QPoint(0, 0)), control->size())));
        const QPoint inviewport =
            lastwrite->mapTo(area->viewport(), QPoint(8, lastwrite->height() / 2));
        QCOMPARE(area->viewport()->childAt(inviewport), lastwrite);
        QTest::mouseClick(lastwrite, Qt::LeftButton, {}, QPoint(8, lastwrite->height() / 2));
        QVERIFY(lastwrite->isChecked());
    }

    // A dialog left open while the main window deletes a user writes no rule for that user:
    // a new user of that name later would inherit it.
    void auserdeletedmeanwhilegetsnorule() {
        start("[users]\r\nalice = a\r\nbob = b\r\n", "[alpha:/]\r\nalice = rw\r\nbob = r\r\n");
        QVERIFY(makefolder("backupsys/svnroot/alpha"));
        QWidget* dialog = open(0);
        QCOMPARE(CurrentItem, std::string("alpha"));
        QCOMPARE(ticks(dialog), (Ticks{{true, true}, {true, false}}));
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        window->findChild<NameTree*>("TreeView2")->selectnode(1);
        {
            BoxAnswerer deleted({QMessageBox::Yes});
            QTest::mouseClick(window->findChild<QPushButton*>("deluser"), Qt::LeftButton);
            QCOMPARE(deleted.texts(), QStringList({utf8("确认要删除此用户吗？\n\nbob")}));
        }
        QCOMPARE(installation->read("conf/passwd"), std::string("[users]\r\nalice = a\r\n\r\n"));
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存成功！")}));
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
        check(dialog, "write", 0)->click();
        {
            BoxAnswerer deleted({QMessageBox::Yes});
            QTest::mouseClick(window->findChild<QPushButton*>("delitembtn"), Qt::LeftButton);
            QCOMPARE(deleted.texts(),
                     QStringList({utf8("确认要删除此库吗？移除后将无法恢复!!\n\nghost"),
                                  utf8("库已经被移除！")}));
        }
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
        QCOMPARE(windowcount("ItemConfig"), 0);
        QCOMPARE(nodetexts(window->findChild<NameTree*>("TreeView1")), QStringList({"keep"}));
    }

    // Which ticked rows still are users cannot be known: nothing is written, the dialog stays.
    void tickedrowsandnopasswordfilesavenothing() {
        const std::string authz = "[proj:/]\r\nalice = r\r\n";
        start("[users]\r\nalice = a\r\n", authz);
        QWidget* dialog = open();
        QVERIFY(removefile("conf/passwd"));
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("库权限配置保存失败！")}));
        QCOMPARE(installation->read("conf/authz"), authz);
        flushdeletes();
        QCOMPARE(shownwindow("ItemConfig"), dialog);
    }
};

QTEST_MAIN(ItemConfigTest)
#include "itemconfig_test.moc"
