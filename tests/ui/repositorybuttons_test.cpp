// The repository creation dialog and the main window's repository and service buttons, with
// Debian's real svnadmin (a stand-in on Windows) and a stand-in for the service manager.
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "config/installation.h"
#include "servicedouble.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace {

// Works the dialog and the buttons with simulated clicks and keys, then compares the boxes shown,
// the tree, the files and the folders. init() sets up an installation that lists one repository,
// Demo, and starts the main window on it; openadd() returns the dialog, select() picks a tree row
// and save() presses the dialog's button. A message box holds up the click that raised it, so a
// test creates its BoxAnswerer before that click. A closed dialog may exist until flushdeletes(),
// and pointers into it must not be used after that.
bool isfolder(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).isDir();
}

}  // namespace

class RepositoryButtonsTest : public QObject, public WindowFixture {
    Q_OBJECT

    NameTree* items() { return window->findChild<NameTree*>("TreeView1"); }
    // Looks the button up by its object name; findChild gives null for a name that no child has,
    // and a click on that would fail.
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    QWidget* openadd() {
        QTest::mouseClick(button("Additembtn"), Qt::LeftButton);
        return shownwindow("ItemAdd");
    }
    // Rows count from 0. The click goes to the viewport, the widget that receives a scroll area's
    // mouse events.
    void select(int row) {
        QTest::mouseClick(items()->viewport(), Qt::LeftButton, {}, items()->noderect(row).center());
    }
    static void save(QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    }

private slots:
    void init() {
        // The second text is what conf/authz holds at the start. Demo thus has a section and is
        // listed, but has no folder under svnroot unless a test makes one.
        begin("[users]\r\n", "[Demo:/]\r\nalice = rw\r\n");
        // A new repository uses the installation's files, and no problem of it is told.
        installation->write("conf/svnserve.conf", RepositoryTemplate);
        startmain();
    }
    // Whatever end() returns in its list fails the test, even if the test's own checks passed.
    void cleanup() { QCOMPARE(end(), QStringList()); }

    void thedialogopenswithanemptyfocusedtextbox() {
        QWidget* dialog = openadd();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), utf8("添加库"));
        QVERIFY(!dialog->parentWidget());  // a window of its own, in the taskbar
        QVERIFY(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        // Equal minimum and maximum sizes would mean a window that cannot be resized.
        QVERIFY(dialog->minimumSize() != dialog->maximumSize());
        auto* box = dialog->findChild<QLineEdit*>("Text1");
        QCOMPARE(box->text(), QString());
        // The dialog's own focus widget is asked for, which does not depend on the window being
        // the active one.
        QCOMPARE(dialog->focusWidget(), box);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The Tab key goes from the text box to the button and back.
        QList<QWidget*> order;
        // The focus chain is a ring, so the walk starts after the box and stops on coming back to
        // it. Widgets that Tab skips are left out.
        for (QWidget* next = box->nextInFocusChain(); next != box; next = next->nextInFocusChain())
            if (next->focusPolicy() & Qt::TabFocus) order.append(next);
        QCOMPARE(order, QList<QWidget*>({dialog->findChild<QPushButton*>("Command1")}));
    }

    void openingthedialogagainreplacestheopenone() {
        QWidget* first = openadd();
        // The typed text tells the two dialogs apart: if the first were shown again, the box would
        // still hold it.
        type(first->findChild<QLineEdit*>("Text1"), "Typed");
        // A QPointer turns null when its object is deleted, so it can be asked about the first
        // dialog when the plain pointer no longer can.
        QPointer<QWidget> firstalive(first);
        QWidget* second = openadd();
        flushdeletes();
        QVERIFY(!firstalive);
        QCOMPARE(windowcount("ItemAdd"), 1);
        QCOMPARE(second->findChild<QLineEdit*>("Text1")->text(), QString());
    }

    void creatingarepositorylistsitandclosesthedialog() {
        QWidget* dialog = openadd();
        type(dialog->findChild<QLineEdit*>("Text1"), "Web site");
        // The space is dropped while typing: eight keys leave the seven letters that become the
        // name.
        QCOMPARE(dialog->findChild<QLineEdit*>("Text1")->text(), QStringLiteral("Website"));
        BoxAnswerer answers;
        save(dialog);
        QCOMPARE(answers.texts(), QStringList({utf8("创建库成功！")}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        QVERIFY(answers.seen[0].cursoroverridden);  // the wait cursor was up
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(nodetexts(items()), QStringList({"Demo", "Website"}));
        // The new section goes after the existing text, which stays as it was, and has no rules
        // yet.
        QCOMPARE(installation->read("conf/authz"),
                 std::string("[Demo:/]\r\nalice = rw\r\n[Website:/]\r\n"));
        QVERIFY(isfolder(installation->path("backupsys/svnroot/Website/db")));
        // The repository's settings must equal the template that init() wrote, byte for byte.
        QCOMPARE(installation->read("backupsys/svnroot/Website/conf/svnserve.conf"),
                 std::string(RepositoryTemplate));
        flushdeletes();
        QCOMPARE(windowcount("ItemAdd"), 0);
    }

    // Each row is a name and the one message it must bring.
    void namesthedialogrefuses_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << utf8("请输入要创建的SVN库名！");
        QTest::newRow("duplicate") << "Demo" << utf8("已经有相同库名存在！");
    }
    void namesthedialogrefuses() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const std::string authz = installation->read("conf/authz");
        QWidget* dialog = openadd();
        type(dialog->findChild<QLineEdit*>("Text1"), name);
        BoxAnswerer answers;
        save(dialog);
        QCOMPARE(answers.texts(), QStringList({message}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        QVERIFY(!answers.seen[0].cursoroverridden);  // no tool ran
        // Carries out any pending deletion first, so that a dialog that had closed would be gone
        // before the check that it is still shown.
        flushdeletes();
        QCOMPARE(shownwindow("ItemAdd"), dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>("Text1")->text(), name);
        QCOMPARE(installation->read("conf/authz"), authz);
        // Demo has a section but no folder, so the duplicate is recognised without one, and the
        // refusal must not have made it.
        QVERIFY(!isfolder(installation->path("backupsys/svnroot/Demo")));
    }

    // Demo has no folder, so creating demo collides with nothing even where file names ignore
    // case.
    void namesdifferinginletter_casegotocreation() {
        QWidget* dialog = openadd();
        type(dialog->findChild<QLineEdit*>("Text1"), "demo");
        BoxAnswerer answers;
        save(dialog);
        QCOMPARE(answers.texts(), QStringList({utf8("创建库成功！")}));
        QCOMPARE(nodetexts(items()), QStringList({"Demo", "demo"}));
    }

    void thetextboxtakesonlyasciiletters() {
        QWidget* dialog = openadd();
        auto* box = dialog->findChild<QLineEdit*>("Text1");
        // Of the six characters typed, the digit, the space, the hyphen and the Chinese one are
        // refused, which leaves two.
        type(box, utf8("1 -中Az"));
        QCOMPARE(box->text(), QStringLiteral("Az"));
        // A refused key says so at the box, as a refused paste does.
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
        QCOMPARE(QToolTip::text(), utf8("输入的字符这里不能用，没有放进来。\n"
                                        "这里只能用英文字母 A–Z、a–z。"));
        // Hidden so that a later wait for a visible hint cannot be met by this one.
        QToolTip::hideText();
        // Editing keys must still get through the filter on letters.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("A"));
        QCOMPARE(stray->seen.size(), 0);
    }

    // Enter in the text box saves, as the button does; Esc closes without creating anything.
    void enterinthetextboxsavesandescapecloses() {
        QWidget* dialog = openadd();
        auto* box = dialog->findChild<QLineEdit*>("Text1");
        {
            // Each answerer has a block of its own, so its record starts empty and holds the
            // message of one key press.
            BoxAnswerer answers;
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(answers.texts(), QStringList({utf8("请输入要创建的SVN库名！")}));
        }
        type(box, "Wiki");
        {
            BoxAnswerer answers;
            QTest::keyClick(box, Qt::Key_Enter);  // the one of the number pad
            QCOMPARE(answers.texts(), QStringList({utf8("创建库成功！")}));
        }
        // The dialog has closed but is not deleted yet, so box can still be read; after
        // flushdeletes() it cannot.
        QCOMPARE(box->text(), QStringLiteral("Wiki"));
        flushdeletes();
        QCOMPARE(windowcount("ItemAdd"), 0);
        QVERIFY(nodetexts(items()).contains("Wiki"));

        // Read after Wiki was added, so that a difference later could come only from the dialog
        // closed with Esc.
        const std::string authz = installation->read("conf/authz");
        dialog = openadd();
        type(dialog->findChild<QLineEdit*>("Text1"), "Other");
        QTest::keyClick(dialog->findChild<QLineEdit*>("Text1"), Qt::Key_Escape);
        flushdeletes();
        QCOMPARE(windowcount("ItemAdd"), 0);
        QCOMPARE(installation->read("conf/authz"), authz);
        QCOMPARE(stray->seen.size(), 0);
    }

    // A paste that holds anything but letters is refused whole, with a hint at the box; the
    // name created is the one in the box.
    void apastewithotherthanlettersisrefusedwhole() {
        QWidget* dialog = openadd();
        auto* box = dialog->findChild<QLineEdit*>("Text1");
        type(box, "A");
        // Contains the letters b and c among refused characters. Were the paste filtered as typing
        // is, the box would read Abc; it must stay at A.
        QApplication::clipboard()->setText(QStringLiteral("../b\"c"));
        box->paste();
        QCOMPARE(box->text(), QStringLiteral("A"));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
        QCOMPARE(QToolTip::text(), utf8("粘贴或拖入的文字里有这里不能用的字符，没有放进来。\n"
                                        "这里只能用英文字母 A–Z、a–z。"));
        // The first hint is taken away before the next paste is tried.
        QToolTip::hideText();
        QApplication::clipboard()->setText(QStringLiteral("web-app_2"));
        box->paste();
        QCOMPARE(box->text(), QStringLiteral("A"));
        // Letters alone are accepted and go in at the cursor, after the A.
        QApplication::clipboard()->setText(QStringLiteral("bc"));
        box->paste();
        QCOMPARE(box->text(), QStringLiteral("Abc"));
        BoxAnswerer answers;
        save(dialog);
        QCOMPARE(answers.texts(), QStringList({utf8("创建库成功！")}));
        QCOMPARE(installation->read("conf/authz"),
                 std::string("[Demo:/]\r\nalice = rw\r\n[Abc:/]\r\n"));
        QVERIFY(isfolder(installation->path("backupsys/svnroot/Abc/db")));
    }

    void enteronthefocusedsavebuttonsaves() {
        QWidget* dialog = openadd();
        // Within this test the local name hides the helper save(), so the button is pressed by
        // keys here.
        auto* save = dialog->findChild<QPushButton*>("Command1");
        save->setFocus(Qt::TabFocusReason);
        QCOMPARE(dialog->focusWidget(), save);
        BoxAnswerer answers;
        // Qt's push buttons react to Space by themselves but to Return only under some settings,
        // so both keys are tried.
        QTest::keyClick(save, Qt::Key_Return);
        QCOMPARE(answers.texts(), QStringList({utf8("请输入要创建的SVN库名！")}));
        QTest::keyClick(save, Qt::Key_Space);
        // The answerer is the same for both keys, so its list grows to two equal messages.
        QCOMPARE(answers.texts(),
                 QStringList({utf8("请输入要创建的SVN库名！"), utf8("请输入要创建的SVN库名！")}));
    }

    void afailedcreationkeepsthedialog() {
        // A folder that is there already.
        QVERIFY(
            QDir().mkpath(QString::fromStdString(installation->path("backupsys/svnroot/Taken/x"))));
        // The folder made above has a subfolder, so it is not an empty one that a creation might
        // fill.
        QWidget* dialog = openadd();
        type(dialog->findChild<QLineEdit*>("Text1"), "Taken");
        BoxAnswerer answers;
        save(dialog);
        // The folder is named as being there already.
        QCOMPARE(
            answers.texts(),
            QStringList({utf8("创建库失败！\r\n"
                              "这个库的文件夹已经存在："
                              "\r\n") +
                         QString::fromLocal8Bit(installation->path("backupsys/svnroot/Taken"))}));
        flushdeletes();
        QCOMPARE(shownwindow("ItemAdd"), dialog);
        QCOMPARE(nodetexts(items()), QStringList({"Demo"}));
        // The section must not be left behind by a creation that failed.
        QCOMPARE(installation->read("conf/authz"), std::string("[Demo:/]\r\nalice = rw\r\n"));
    }

    void deletingarepositoryafteryesremovesitfromthetree() {
        QWidget* dialog = openadd();
        type(dialog->findChild<QLineEdit*>("Text1"), "Gone");
        {
            // Confined to this block so that the creation's message is not in the record of the
            // deletion below.
            BoxAnswerer created;
            save(dialog);
            QCOMPARE(created.texts(), QStringList({utf8("创建库成功！")}));
        }
        QCOMPARE(nodetexts(items()), QStringList({"Demo", "Gone"}));
        // Demo is row 0 and Gone row 1, in the order just compared.
        select(1);
        // Yes is for the confirmation; the notice that follows it needs no listed answer.
        BoxAnswerer answers({QMessageBox::Yes});
        QTest::mouseClick(button("delitembtn"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("确认要删除此库吗？移除后将无法恢复!!\n\nGone"),
                                               utf8("库已经被移除！")}));
        QCOMPARE(answers.seen[0].title, utf8("删除确认"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(answers.seen[0].defaultbutton, QMessageBox::Yes);
        QVERIFY(answers.seen[1].cursoroverridden);
        QCOMPARE(nodetexts(items()), QStringList({"Demo"}));
        QVERIFY(!isfolder(installation->path("backupsys/svnroot/Gone")));
        // The section's header goes but its line break stays, hence the second \r\n at the end of
        // the file.
        QCOMPARE(installation->read("conf/authz"), std::string("[Demo:/]\r\nalice = rw\r\n\r\n"));
    }

    void noondeletingarepositorychangesnothing() {
        // init() gives Demo no folder, so one is made here; without it the check that the folder
        // survives would prove nothing.
        QVERIFY(QDir().mkpath(
            QString::fromStdString(installation->path("backupsys/svnroot/Demo/conf"))));
        const std::string authz = installation->read("conf/authz");
        select(0);
        BoxAnswerer answers({QMessageBox::No});
        QTest::mouseClick(button("delitembtn"), Qt::LeftButton);
        QCOMPARE(answers.texts(),
                 QStringList({utf8("确认要删除此库吗？移除后将无法恢复!!\n\nDemo")}));
        QCOMPARE(nodetexts(items()), QStringList({"Demo"}));
        QVERIFY(isfolder(installation->path("backupsys/svnroot/Demo/conf")));
        QCOMPARE(installation->read("conf/authz"), authz);
    }

    void theservicebuttonsrunthetools() {
        // The window's own state query is done before the stand-in takes over, and after.
        waitforreadings();
        // Takes the service manager's place until the test returns, so both buttons and the
        // readings they start meet it.
        ServiceDouble service(*installation);
        {
            BoxAnswerer answers;
            QTest::mouseClick(button("installservice"), Qt::LeftButton);
            QCOMPARE(answers.texts(), QStringList({service.installedmessage()}));
            QVERIFY(answers.seen[0].cursoroverridden);
        }
        QVERIFY(service.installed());
        {
            // Uninstalling comes second because it needs the service that the first block
            // installed.
            BoxAnswerer answers;
            QTest::mouseClick(button("unservice"), Qt::LeftButton);
            QCOMPARE(answers.texts(), QStringList({utf8("卸载完毕！")}));
        }
        QVERIFY(service.removed());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        waitforreadings();
    }
};

QTEST_MAIN(RepositoryButtonsTest)
#include "repositorybuttons_test.moc"
