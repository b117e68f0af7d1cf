// The wait cursor while a save waits for another copy's lock: up for the wait, down after it,
// whichever thread waits; and the main window's own saves leave no cursor behind.
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "config/edit.h"
#include "config/filelock.h"
#include "config/installation.h"
#include "support/childprocess.h"
#include "ui/lockwaitcursor.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;
using namespace std::chrono_literals;

namespace {

bool waitcursorup() {
    return QApplication::overrideCursor() &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

}  // namespace

class LockWaitCursorTest : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void init() {
        begin("[users]\r\nalice = a\r\nbob = b\r\n", "[proj:/]\r\nbob = rw\r\n");
        installlockwaitcursor();
    }
    void cleanup() {
        setlockwaitnotifier(nullptr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(end(), QStringList());
    }

    void thecursorisupexactlywhiletold() {
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        lockwaitcursor(true);
        QVERIFY(waitcursorup());
        lockwaitcursor(true);  // a second file's wait inside the first
        lockwaitcursor(false);
        QVERIFY(waitcursorup());
        lockwaitcursor(false);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Another copy holds the password file's lock for a while; a save waits for it.
    void asavethatwaitsforanothercopyshowsthewaitcursor() {
        const std::string marker = installation->path("held");
        test::ChildProcess holder({ORVANE_LOCKCHILD, "hold", PasswdPath, marker, "1500"});
        QVERIFY(test::waitforfile(marker, 10s));
        std::atomic<bool> done{false};
        std::thread saver([&done] {
            editfile(PasswdPath, FileKind::Passwd, [](std::string_view content) {
                return std::string(content) + "carol = c\r\n";
            });
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(waitcursorup() || done, 10000);
        const bool shownwhilewaiting = waitcursorup() && !done;
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
        saver.join();
        QVERIFY(shownwhilewaiting);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::overrideCursor(), nullptr, 2000);
        QCOMPARE(installation->read("conf/passwd"),
                 std::string("[users]\r\nalice = a\r\nbob = b\r\ncarol = c\r\n"));
        QCOMPARE(holder.wait(10s), std::optional<int>(0));
    }

    // The main window's deletion waits on the interface thread; once done, no cursor is left.
    void adeletionthatwaitsleavesnocursor() {
        startmain();
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
        window->findChild<NameTree*>("TreeView2")->selectnode(1);
        const std::string marker = installation->path("held");
        test::ChildProcess holder({ORVANE_LOCKCHILD, "hold", AuthzPath, marker, "800"});
        QVERIFY(test::waitforfile(marker, 10s));
        BoxAnswerer answers({QMessageBox::Yes});
        QTest::mouseClick(window->findChild<QPushButton*>("deluser"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("确认要删除此用户吗？\n\nbob")}));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(installation->read("conf/passwd"), std::string("[users]\r\nalice = a\r\n\r\n"));
        QCOMPARE(holder.wait(10s), std::optional<int>(0));
    }
};

QTEST_MAIN(LockWaitCursorTest)
#include "lockwaitcursor_test.moc"
