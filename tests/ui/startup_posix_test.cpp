// A start-up on an installation whose password file or access file is no regular file, or is
// too large: the program says which file and why at once, shows no main window and ends with
// a non-zero status, where before it hung on a FIFO or aborted on /dev/zero.
#include <sys/stat.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QTest>
#include <filesystem>

#include "config/installation.h"
#include "ui/program.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace fs = std::filesystem;

class StartupTest : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void init() { begin("[users]\r\nalice = a\r\n", "[proj:/]\r\nalice = rw\r\n"); }
    void cleanup() { QCOMPARE(end(), QStringList()); }

    void anoddfileendsthestartupatoncesayingwhich_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("odd");
        for (const char* file : {"conf/passwd", "conf/authz"})
            for (const char* odd : {"fifo", "devzero", "folder", "huge"})
                QTest::newRow((std::string(file) + " " + odd).c_str()) << file << odd;
    }

    void anoddfileendsthestartupatoncesayingwhich() {
        QFETCH(QString, file);
        QFETCH(QString, odd);
        const std::string path = installation->path(file.toStdString());
        fs::remove(path);
        QString reason;
        if (odd == "fifo") {
            QCOMPARE(mkfifo(path.c_str(), 0600), 0);
            reason = utf8("：这不是普通文件，而是命名管道，程序不读取也不替换它");
        } else if (odd == "devzero") {
            fs::create_symlink("/dev/zero", path);
            reason = utf8("：这不是普通文件，而是设备，程序不读取也不替换它");
        } else if (odd == "folder") {
            fs::create_directory(path);
            reason = utf8("：这不是普通文件，而是文件夹，程序不读取也不替换它");
        } else {
            installation->write(file.toStdString(), "");
            QCOMPARE(truncate(path.c_str(), (off_t{1} << 30) + 1), 0);
            reason = utf8("：文件太大（1073741825 字节），程序只读取不超过 1 GiB 的文件");
        }
        // A start-up that went on regardless would wait for a window nobody closes.
        QTimer peek;
        connect(&peek, &QTimer::timeout, this, [this] {
            if (shownwindow("Main")) guard->endall();
        });
        peek.start(0);
        BoxAnswerer answers;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(runprogram(), 1);
        QVERIFY2(clock.elapsed() < 5000, "the start-up waited on the file");
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen[0].text, QString::fromLocal8Bit(path.c_str()) + reason);
        QCOMPARE(answers.seen[0].title, utf8("错误"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(windowcount("Main"), 0);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_posix_test.moc"
