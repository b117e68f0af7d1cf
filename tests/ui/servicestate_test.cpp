// The label ServiceState on the first tab, against a stand-in for systemctl and a temporary
// unit folder: read at start-up, after each service button and when the window becomes active,
// without the window waiting for the answer; where it stands.
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "config/installation.h"
#include "tools/doubles.h"
#include "ui/mainwindow.h"
#include "ui/twips.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace {

// systemctl's stand-in: the service runs while the file "active" exists in STATE_DIR; "start"
// makes it unless "nostart" is there; "is-active" waits while "slow" is there until "go" is.
const char* const SystemctlDouble = R"sh(
[ "$1" = --user ] && shift
echo "$*" >> "$STATE_DIR/log"
case "$1" in
is-active)
    if [ -e "$STATE_DIR/slow" ]; then
        n=0
        while [ ! -e "$STATE_DIR/go" ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n + 1)); done
    fi
    if [ -e "$STATE_DIR/active" ]; then echo active; exit 0; fi
    echo inactive; exit 3;;
start)
    [ -e "$STATE_DIR/nostart" ] && exit 1
    : > "$STATE_DIR/active"; exit 0;;
stop) rm -f "$STATE_DIR/active"; exit 0;;
esac
exit 0
)sh";

const char* const Running = "服务：正在运行";
const char* const Stopped = "服务：已停止";
const char* const NotInstalled = "服务：未安装";

constexpr int Bound = 10000;

}  // namespace

class ServiceStateTest : public QObject, public WindowFixture {
    Q_OBJECT

    std::unique_ptr<test::ScopedEnvironment> units_, systemctl_, state_;

    QLabel* label() { return window->findChild<QLabel*>("ServiceState"); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    std::string state(const char* name) const {
        return installation->path("state/" + std::string(name));
    }
    void set(const char* name) const { installation->write("state/" + std::string(name), ""); }
    void unset(const char* name) const { removefile("state/" + std::string(name)); }
    void unit() const {
        makefolder("units");
        installation->write("units/orvane_n.service", "[Unit]\n");
    }

private slots:
    void init() {
        begin("[users]\r\n", "[proj:/]\r\n");
        QVERIFY(makefolder("state"));
        test::writescript(installation->path("systemctl"), SystemctlDouble);
        // Set before the window starts, so that the first reading already sees them.
        units_ = std::make_unique<test::ScopedEnvironment>("ORVANE_SYSTEMD_UNIT_DIR",
                                                           installation->path("units"));
        systemctl_ = std::make_unique<test::ScopedEnvironment>("ORVANE_SYSTEMCTL",
                                                               installation->path("systemctl"));
        state_ =
            std::make_unique<test::ScopedEnvironment>("STATE_DIR", installation->path("state"));
    }
    void cleanup() {
        // The window and its reading end before the stand-ins go.
        QStringList unexpected = end();
        state_.reset();
        systemctl_.reset();
        units_.reset();
        QCOMPARE(unexpected, QStringList());
    }

    void thestartupshowsthestate_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("text");
        QTest::newRow("not installed") << false << false << utf8(NotInstalled);
        QTest::newRow("stopped") << true << false << utf8(Stopped);
        QTest::newRow("running") << true << true << utf8(Running);
    }
    void thestartupshowsthestate() {
        QFETCH(bool, installed);
        QFETCH(bool, active);
        QFETCH(QString, text);
        if (installed) unit();
        if (active) set("active");
        startmain();
        QTRY_COMPARE_WITH_TIMEOUT(label()->text(), text, Bound);
        QVERIFY(label()->isVisible());
    }

    void theservicebuttonsupdateit() {
        startmain();
        QTRY_COMPARE_WITH_TIMEOUT(label()->text(), utf8(NotInstalled), Bound);
        {
            BoxAnswerer answers;
            QTest::mouseClick(button("installservice"), Qt::LeftButton);
            QCOMPARE(answers.texts(), QStringList({utf8("服务安装成功！")}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(label()->text(), utf8(Running), Bound);
        {
            // A second installation changes nothing and says so.
            BoxAnswerer answers;
            QTest::mouseClick(button("installservice"), Qt::LeftButton);
            QCOMPARE(answers.texts(),
                     QStringList({utf8("服务已经安装，正在运行，不需要再安装。")}));
        }
        {
            BoxAnswerer answers;
            QTest::mouseClick(button("unservice"), Qt::LeftButton);
            QCOMPARE(answers.texts(), QStringList({utf8("卸载完毕！")}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(label()->text(), utf8(NotInstalled), Bound);
        {
            BoxAnswerer answers;
            QTest::mouseClick(button("unservice"), Qt::LeftButton);
            QCOMPARE(answers.texts(), QStringList({utf8("没有安装服务，不需要卸载。")}));
        }
        // Installed, but svnserve does not start.
        set("nostart");
        {
            BoxAnswerer answers;
            QTest::mouseClick(button("installservice"), Qt::LeftButton);
            QCOMPARE(answers.seen.size(), 1);
            QVERIFY(answers.seen[0].text.startsWith(utf8("服务已经安装，但没有启动成功")));
            QVERIFY(answers.seen[0].text.contains("start orvane_n.service"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(label()->text(), utf8(Stopped), Bound);
    }

    void becomingactivereadsitagain() {
        unit();
        set("active");
        startmain();
        QTRY_COMPARE_WITH_TIMEOUT(label()->text(), utf8(Running), Bound);
        // Stopped outside the program while another window had the focus.
        QWidget other;
        other.setWindowTitle("other");
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        unset("active");
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(label()->text(), utf8(Stopped), Bound);
    }

    // systemctl that takes its time: the window goes on answering meanwhile.
    void aslowansweriswaitedforbesidethewindow() {
        unit();
        set("slow");
        // Not startmain(), which waits for the first answer.
        window = std::make_unique<Main>();
        window->show();
        bool ticked = false;
        QTimer::singleShot(0, this, [&ticked] { ticked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ticked, Bound);
        // systemctl was asked and has not answered, and the window runs and answers.
        QTRY_VERIFY_WITH_TIMEOUT(test::exists(state("log")), Bound);
        QVERIFY(label()->text().isEmpty());
        QTest::mouseClick(window->findChild<QTabWidget*>("SSTab1")->tabBar(), Qt::LeftButton, {},
                          window->findChild<QTabWidget*>("SSTab1")->tabBar()->tabRect(1).center());
        QCOMPARE(window->findChild<QTabWidget*>("SSTab1")->currentIndex(), 1);
        set("go");
        QTRY_COMPARE_WITH_TIMEOUT(label()->text(), utf8(Stopped), Bound);
    }

    void itstandsintheemptyspaceabovetheservicebuttons() {
        startmain();
        QTRY_VERIFY_WITH_TIMEOUT(!label()->text().isEmpty(), Bound);
        QWidget* page = label()->parentWidget();
        const QRect place = label()->geometry();
        QVERIFY(page->rect().contains(place));
        QVERIFY(place.bottom() < button("installservice")->geometry().top());
        // Nothing of the first tab overlaps it.
        for (QWidget* other : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != label())
                QVERIFY2(!other->geometry().intersects(place), qPrintable(other->objectName()));
        QCOMPARE(place.left(), button("installservice")->geometry().left());
        QCOMPARE(place.width(), twips(1095));
    }
};

QTEST_MAIN(ServiceStateTest)
#include "servicestate_test.moc"
