// Repositories that svnserve serves otherwise than the main window shows: one message at
// start-up that names each and what it means, Yes fixes what can be fixed, No changes nothing;
// the tree marks them; later checks speak only of new problems. With the real svnadmin,
// svnserve and svn on 127.0.0.1: anonymous reading works before the fix and not after it.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <atomic>

#include "config/installation.h"
#include "support/svnserver.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "ui/pictures.h"
#include "ui/program.h"
#include "ui/repositorycheck.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace {

// What svnadmin create leaves: anonymous read, the repository's own (empty) files.
const char* const OwnSettings = "[general]\n# anon-access = read\n# password-db = passwd\n";

const char* const Authz = "[Ghost:/]\r\n[Good:/]\r\nalice = rw\r\n[Own:/]\r\nalice = r\r\n";

QImage image(const QIcon& icon) {
    return icon.pixmap(20, 16).toImage();
}

// Holds the first check of the repositories, once it has found what it found, until released.
QSemaphore* firstcheckgate = nullptr;
std::atomic<int> checksmade{0};
void holdfirstcheck() {
    if (++checksmade == 1) firstcheckgate->tryAcquire(1, 10000);
}

}  // namespace

class RepositoryProblemsTest : public QObject, public WindowFixture {
    Q_OBJECT

    NameTree* items() { return window->findChild<NameTree*>("TreeView1"); }
    int row(const char* name) {
        return static_cast<int>(nodetexts(items()).indexOf(QLatin1String(name)));
    }

    // A repository with the settings svnadmin gives it.
    void makeown(const std::string& name) const {
        makerepository(name);
        installation->write("backupsys/svnroot/" + name + "/conf/svnserve.conf", OwnSettings);
    }

    // Runs the program's start-up and ends it once it is idle; the boxes it showed.
    QList<SeenBox> startprogram(QList<QMessageBox::StandardButton> answers) {
        BoxAnswerer boxes(std::move(answers));
        // Closed once the start-up's messages are answered and the program's own loop runs: a
        // while after the last box, with no box up and only one loop running.
        QTimer closer;
        qsizetype answered = 0;
        QElapsedTimer quiet;
        quiet.start();
        connect(&closer, &QTimer::timeout, this, [&] {
            if (boxes.seen.size() != answered) {
                answered = boxes.seen.size();
                quiet.restart();
            }
            QWidget* main = shownwindow("Main");
            // The check of the repositories runs beside the window; what it finds comes after.
            const auto* check = main ? main->findChild<RepositoryCheck*>() : nullptr;
            if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() != 1 ||
                quiet.elapsed() < 100 || (check && !check->settled()))
                return;
            if (main) main->close();
        });
        closer.start(10);
        const int code = runprogram();
        QApplication::setQuitOnLastWindowClosed(true);
        if (code != 0) return {};
        return boxes.seen;
    }

private slots:
    void init() {
        begin("[users]\r\nalice = a\r\n", Authz);
        installation->write("conf/svnserve.conf", RepositoryTemplate);
        makerepository("Good");
        makeown("Own");
        makerepository("Loose");  // no section
    }
    void cleanup() { QCOMPARE(end(), QStringList()); }

    void thestartupnameseachproblemonce() {
        const QList<SeenBox> seen = startprogram({QMessageBox::No});
        QCOMPARE(seen.size(), 1);
        const SeenBox& box = seen[0];
        QCOMPARE(box.title, utf8("请注意"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.defaultbutton, QMessageBox::No);
        const QStringList lines = box.text.split('\n');
        // Each repository with its problem and what it means for clients; the healthy one not.
        QVERIFY(lines.contains(
            utf8("Ghost：访问权限文件里有 [Ghost:/] 节，但 backupsys/svnroot 下没有这个库。")));
        QVERIFY(lines.contains(
            utf8("Loose：库文件夹存在，但访问权限文件里没有 [Loose:/] 节，所以列表里没有它。")));
        QVERIFY(
            lines.contains(utf8("Own：它的 conf/svnserve.conf 没有使用这里的 conf/passwd 和 "
                                "conf/authz（或者缺失、无法读取）。")));
        QVERIFY(lines.contains(utf8("Own：它的设置允许不登录的匿名用户访问。")));
        QVERIFY(lines.contains(
            utf8("    对客户端：任何能连到服务器的人不用密码就能读取（甚至修改）它。")));
        QVERIFY(!box.text.contains("Good"));
        // What fixing does, the lost own users said; the one that cannot be fixed not offered.
        QVERIFY(box.text.contains(utf8("Own：把它的 conf/svnserve.conf 换成模板的设置")));
        QVERIFY(box.text.contains(utf8("它自己原来的用户从此不能再登录")));
        QVERIFY(box.text.contains(utf8("Loose：在访问权限文件里添加 [Loose:/] 节")));
        QVERIFY(!box.text.contains(utf8("Ghost：在访问权限文件里")));
        QVERIFY(box.text.endsWith(utf8("现在修复这些问题吗？")));
        // No changes nothing.
        QCOMPARE(installation->read("conf/authz"), std::string(Authz));
        QCOMPARE(installation->read("backupsys/svnroot/Own/conf/svnserve.conf"),
                 std::string(OwnSettings));
    }

    // A refused access file is said first; what the repositories lack comes after it, and
    // nothing is fixed in a file that svnserve refuses.
    void arefusedfileissaidbeforetheproblems() {
        installation->write("conf/authz", std::string(Authz) + "[Good:/]\r\n");
        const QList<SeenBox> seen = startprogram({QMessageBox::Ok, QMessageBox::Yes});
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen[0].text.startsWith(utf8("svnserve 无法使用这个访问权限文件")));
        QVERIFY(seen[1].text.startsWith(utf8("下面这些库，svnserve 提供的和这里显示的不一样")));
        QCOMPARE(seen[2].text,
                 utf8("有些问题没能修复：\n\nLoose：没能在访问权限文件里添加 [Loose:/] "
                      "节：这个文件无法修改，或者 svnserve 拒绝这个文件，需要先修正它。"));
        // The settings were fixed; the refused file got no section.
        QCOMPARE(installation->read("backupsys/svnroot/Own/conf/svnserve.conf"),
                 std::string(RepositoryTemplate));
        QCOMPARE(installation->read("conf/authz"), std::string(Authz) + "[Good:/]\r\n");
    }

    void yesfixeswhatcanbefixed() {
        const QList<SeenBox> seen = startprogram({QMessageBox::Yes});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(installation->read("backupsys/svnroot/Own/conf/svnserve.conf"),
                 std::string(RepositoryTemplate));
        QCOMPARE(installation->read("conf/authz"), std::string(Authz) + "[Loose:/]\r\n");
        // Next start: only what cannot be fixed is left, and said, with OK alone.
        const QList<SeenBox> again = startprogram({});
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(again[0].text.contains("Ghost"));
        QVERIFY(!again[0].text.contains("Own"));
        QVERIFY(!again[0].text.contains("Loose"));
    }

    void afixthatfailssayswhich() {
        // Settings that are a folder: svnserve cannot read them, and nothing can replace them.
        QVERIFY(replacebyfolder("backupsys/svnroot/Own/conf/svnserve.conf"));
        const QList<SeenBox> seen = startprogram({QMessageBox::Yes});
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1].text, utf8("有些问题没能修复：\n\nOwn：没能把模板复制成它的 "
                                    "conf/svnserve.conf：这个文件无法写入。"));
        QCOMPARE(seen[1].title, utf8("提示"));
        // What could be fixed was.
        QCOMPARE(installation->read("conf/authz"), std::string(Authz) + "[Loose:/]\r\n");
    }

    void ahealthyinstallationsaysnothing() {
        installation->write("conf/authz", "[Good:/]\r\nalice = rw\r\n");
        QVERIFY(removefile("backupsys/svnroot/Own/format"));
        QVERIFY(removefile("backupsys/svnroot/Loose/format"));
        QCOMPARE(startprogram({}).size(), 0);
    }

    void thetreemarkstherepositorieswithproblems() {
        startmain();
        QCOMPARE(nodetexts(items()), QStringList({"Ghost", "Good", "Own"}));
        const QImage plain = image(picture("fload")), marked = image(picture("fload-warn"));
        QVERIFY(plain != marked);
        QCOMPARE(image(items()->nodepicture(row("Good"))), plain);
        QCOMPARE(image(items()->nodepicture(row("Ghost"))), marked);
        QCOMPARE(image(items()->nodepicture(row("Own"))), marked);
        QCOMPARE(items()->nodetooltip(row("Good")), checkoutaddresstext("Good"));
        const QStringList own = items()->nodetooltip(row("Own")).split('\n');
        QCOMPARE(own.size(), 3);
        QCOMPARE(own[0], checkoutaddresstext("Own"));
        QVERIFY(own[1].startsWith(utf8("注意：它的 conf/svnserve.conf 没有使用")));
        QVERIFY(own[2].startsWith(utf8("注意：它的设置允许不登录的匿名用户访问")));
        // No message for what the start-up says.
        QTest::qWait(300);
        QCOMPARE(stray->seen.size(), 0);
    }

    // The window is there and lists the repositories before their check is done; a change
    // meanwhile is checked again, and only what was found after it is said.
    void thewindowdoesnotwaitforthecheck() {
        QSemaphore gate;
        firstcheckgate = &gate;
        checksmade = 0;
        repositorycheckhook = holdfirstcheck;
        window = std::make_unique<Main>();
        window->show();
        QCOMPARE(nodetexts(items()), QStringList({"Ghost", "Good", "Own"}));
        QCOMPARE(image(items()->nodepicture(row("Own"))), image(picture("fload")));
        BoxAnswerer answers({QMessageBox::No});
        window->announceitems();
        QTest::qWait(200);
        QCOMPARE(answers.seen.size(), 0);

        makeown("Fresh");
        QVERIFY(window->readnode());
        gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 1, 10000);
        repositorycheckhook = nullptr;
        QVERIFY(checksmade >= 2);
        QVERIFY(answers.seen[0].text.contains(utf8("Fresh：库文件夹存在")));
        QVERIFY(answers.seen[0].text.contains("Ghost"));
        QCOMPARE(image(items()->nodepicture(row("Own"))), image(picture("fload-warn")));
        QTest::qWait(400);
        QCOMPARE(answers.seen.size(), 1);
    }

    // A deletion that leaves what was there says nothing; a repository that appears in the
    // folder with its own settings is said at once, and marked once it is listed.
    void laterchecksspeakonlyofnewproblems() {
        startmain();
        {
            BoxAnswerer answers({QMessageBox::Yes});
            items()->selectnode(row("Good"));
            QTest::mouseClick(window->findChild<QPushButton*>("delitembtn"), Qt::LeftButton);
            QTest::qWait(400);
            QCOMPARE(answers.texts(),
                     QStringList({utf8("确认要删除此库吗？移除后将无法恢复!!\n\nGood"),
                                  utf8("库已经被移除！")}));
        }
        BoxAnswerer answers({QMessageBox::No});
        makeown("Fresh");
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 1, 5000);
        QVERIFY(answers.seen[0].text.contains(utf8("Fresh：库文件夹存在")));
        QVERIFY(answers.seen[0].text.contains(utf8("Fresh：它的设置允许不登录的匿名用户访问。")));
        // Said once: the same problems again are not news.
        makefolder("backupsys/svnroot/unrelated");
        QTest::qWait(500);
        QCOMPARE(answers.seen.size(), 1);
    }

    // The installation's template lets anonymous users in: each new repository says so once
    // it is made, after the creation's own message.
    void acreationwithsettingsthatletanybodyinissaid() {
        installation->write("conf/svnserve.conf", OwnSettings);
        startmain();
        QTest::mouseClick(window->findChild<QPushButton*>("Additembtn"), Qt::LeftButton);
        QWidget* dialog = shownwindow("ItemAdd");
        QVERIFY(dialog);
        type(dialog->findChild<QLineEdit*>("Text1"), "Made");
        BoxAnswerer answers({QMessageBox::Ok, QMessageBox::No});
        QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 2, 5000);
        QCOMPARE(answers.seen[0].text, utf8("创建库成功！"));
        QCOMPARE(answers.seen[1].title, utf8("请注意"));
        QVERIFY(answers.seen[1].text.contains(utf8("Made：它的设置允许不登录的匿名用户访问。")));
        QVERIFY(!answers.seen[1].text.contains("Own"));  // said at start-up, not news
        QTest::qWait(400);
        QCOMPARE(answers.seen.size(), 2);
        QCOMPARE(image(items()->nodepicture(row("Made"))), image(picture("fload-warn")));
    }

    // svnserve itself: the repository with svnadmin's settings lets anybody read it, and
    // after the fix only a user with a rule.
    void svnserveservesthefixedrepositoryonlytoitsusers() {
        QVERIFY(removefile("backupsys/svnroot/Own/format"));
        QDir(QString::fromStdString(installation->path("backupsys/svnroot/Own")))
            .removeRecursively();
        test::createrepository(installation->path("backupsys/svnroot/Own"));
        test::SvnServer server(installation->path("backupsys/svnroot"));
        const auto anonymous = [&] { return test::runsvn({"ls", server.url("Own")}); };
        const auto alice = [&] { return test::runsvn({"ls", server.url("Own")}, "alice", "a"); };
        QCOMPARE(anonymous().exitcode, 0);

        const QList<SeenBox> seen = startprogram({QMessageBox::Yes});
        QCOMPARE(seen.size(), 1);
        const test::SvnResult refused = anonymous();
        QVERIFY2(refused.exitcode != 0, refused.output.c_str());
        const test::SvnResult allowed = alice();
        QVERIFY2(allowed.exitcode == 0, allowed.output.c_str());
    }
};

QTEST_MAIN(RepositoryProblemsTest)
#include "repositoryproblems_test.moc"
