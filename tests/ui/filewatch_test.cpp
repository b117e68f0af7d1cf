// The main window's trees follow the password file and the access file when another program
// changes them: another copy's rename, an editor's rewrite in place. Selections stay on their
// names; a file that svnserve comes to refuse is told once.
#include <QSignalSpy>
#include <QTest>

#include "config/installation.h"
#include "support/childprocess.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace {

const char* const Passwd = "[users]\r\nalice = a\r\nbob = b\r\n";
const char* const Authz = "[proj:/]\r\nalice = rw\r\n[site:/]\r\nbob = rw\r\n";

// Long enough for a change to be noticed on a busy machine; the window takes well under a
// second when the machine is idle.
constexpr int Bound = 5000;

const char* const Refused =
    "svnserve 无法使用这个访问权限文件，第 3 行有错误：同一个节出现了不止一次。\r\n"
    "在它被修正之前，svnserve 会拒绝所有连接。\r\n\r\n";

}  // namespace

class FileWatchTest : public QObject, public WindowFixture {
    Q_OBJECT

    NameTree* tree(const char* name) { return window->findChild<NameTree*>(name); }

    std::unique_ptr<BoxAnswerer> boxes;

    // The reports of a file that svnserve refuses, among the boxes seen.
    static QList<SeenBox> refusals(const BoxAnswerer& answers) {
        QList<SeenBox> found;
        for (const SeenBox& box : answers.seen)
            if (box.text.startsWith(utf8("svnserve 无法使用"))) found << box;
        return found;
    }

    // Another program changes a file of the installation and ends.
    void change(const char* verb, const std::string& relative, const std::string& text = {}) {
        std::vector<std::string> arguments{ORVANE_FILECHANGER, verb, installation->path(relative)};
        if (std::string(verb) != "touch") arguments.push_back(text);
        test::ChildProcess child(arguments);
        QVERIFY(child.started());
        QCOMPARE(child.wait(std::chrono::milliseconds(Bound)), std::optional<int>(0));
    }

private slots:
    void init() {
        begin(Passwd, Authz);
        makerepository("proj");
        makerepository("site");
        // Sections that come and go without their folders are told as repository problems;
        // these are answered here, and the tests look at the reports of refused files.
        boxes = std::make_unique<BoxAnswerer>();
        startmain();
    }
    void cleanup() {
        boxes.reset();
        QCOMPARE(end(), QStringList());
    }

    void bothtreesfollowanothercopysrename_data() {
        QTest::addColumn<QString>("verb");
        QTest::newRow("rename over the file") << "replace";
        QTest::newRow("rewrite in place") << "inplace";
    }
    void bothtreesfollowanothercopysrename() {
        QFETCH(QString, verb);
        const QByteArray how = verb.toLatin1();
        change(how.constData(), "conf/passwd",
               "[users]\\r\\nalice = a\\r\\ncarol = c\\r\\nbob = b\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(nodetexts(tree("TreeView2")),
                                  QStringList({"alice", "carol", "bob"}), Bound);
        change(how.constData(), "conf/authz", "[site:/]\\r\\n[web:/]\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(nodetexts(tree("TreeView1")), QStringList({"site", "web"}),
                                  Bound);
        // The file is still followed after it was replaced: the next change shows as well.
        change(how.constData(), "conf/authz", "[web:/]\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(nodetexts(tree("TreeView1")), QStringList({"web"}), Bound);
    }

    void theselectionstaysonitsname() {
        NameTree* items = tree("TreeView1");
        NameTree* users = tree("TreeView2");
        items->selectnode(1);  // site
        users->selectnode(1);  // bob
        change("replace", "conf/authz", "[new:/]\\r\\n[proj:/]\\r\\n[site:/]\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(nodetexts(items), QStringList({"new", "proj", "site"}), Bound);
        QCOMPARE(items->selectedrows(), QList<int>({2}));
        std::string name;
        QVERIFY(items->selectedname(name));
        QCOMPARE(name, std::string("site"));
        // The user tree was read again too and keeps bob.
        QCOMPARE(users->selectedrows(), QList<int>({1}));

        // A selected name that is gone leaves no selection.
        change("replace", "conf/authz", "[new:/]\\r\\n[proj:/]\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(nodetexts(items), QStringList({"new", "proj"}), Bound);
        QVERIFY(items->selectedrows().isEmpty());
        QVERIFY(!items->currentIndex().isValid());
    }

    void thesecondofequalnamesstaysthesecond() {
        // A section written twice lists twice (and is reported: svnserve refuses the file).
        change("replace", "conf/authz", "[ann:/]\\r\\n[bob:/]\\r\\n[ann:/]\\r\\n");
        NameTree* items = tree("TreeView1");
        QTRY_COMPARE_WITH_TIMEOUT(nodetexts(items), QStringList({"ann", "bob", "ann"}), Bound);
        items->selectnode(2);
        change("replace", "conf/authz", "[zed:/]\\r\\n[ann:/]\\r\\n[bob:/]\\r\\n[ann:/]\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(items->nodecount(), 4, Bound);
        QCOMPARE(items->selectedrows(), QList<int>({3}));
    }

    void lockfilesandsiblingschangenothing() {
        QSignalSpy items(tree("TreeView1")->model(), &QAbstractItemModel::modelReset);
        QSignalSpy users(tree("TreeView2")->model(), &QAbstractItemModel::modelReset);
        change("touch", "conf/authz.lock");
        change("touch", "conf/passwd.orvane-tmp-abcdef");
        change("replace", "conf/notes.txt", "x");
        // Same bytes written again: no news either.
        change("replace", "conf/passwd", "[users]\\r\\nalice = a\\r\\nbob = b\\r\\n");
        QTest::qWait(800);
        QCOMPARE(items.count(), 0);
        QCOMPARE(users.count(), 0);
    }

    void afilethatbecomesrefusedistoldonce() {
        const QString path = QString::fromLocal8Bit(installation->path("conf/authz").c_str());
        BoxAnswerer answers;
        change("replace", "conf/authz", "[proj:/]\\r\\nalice = rw\\r\\n[proj:/]\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(refusals(answers).size(), 1, Bound);
        QCOMPARE(refusals(answers)[0].title, utf8("请注意"));
        QCOMPARE(refusals(answers)[0].text, utf8(Refused) + path + "\r\n3: [proj:/]");
        // The trees show what svnserve's listing shows of it.
        QCOMPARE(nodetexts(tree("TreeView1")), QStringList({"proj", "proj"}));

        // The same fault, with a line added below: no second message, the tree follows.
        change("inplace", "conf/authz",
               "[proj:/]\\r\\nalice = rw\\r\\n[proj:/]\\r\\n[more:/]\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(nodetexts(tree("TreeView1")),
                                  QStringList({"proj", "proj", "more"}), Bound);
        QTest::qWait(400);
        QCOMPARE(refusals(answers).size(), 1);

        // Mended, then broken again: told again.
        change("replace", "conf/authz", "[proj:/]\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(nodetexts(tree("TreeView1")), QStringList({"proj"}), Bound);
        change("replace", "conf/authz", "[proj:/]\\r\\nalice = rw\\r\\n[proj:/]\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(refusals(answers).size(), 2, Bound);
        QCOMPARE(refusals(answers)[1].text, refusals(answers)[0].text);
    }

    void apasswordfilethatbecomesrefusedistold() {
        BoxAnswerer answers;
        change("replace", "conf/passwd", "alice = a\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(refusals(answers).size(), 1, Bound);
        QVERIFY(refusals(answers)[0].text.startsWith(utf8("svnserve 无法使用这个密码文件")));
        QTRY_COMPARE_WITH_TIMEOUT(tree("TreeView2")->nodecount(), 0, Bound);
    }

    // While a message waits for its answer the trees stay as the message found them; the
    // change shows once it is answered.
    void newswaitwhileamessageisopen() {
        NameTree* users = tree("TreeView2");
        QMessageBox box(QMessageBox::NoIcon, "open", "open", QMessageBox::Ok);
        box.setProperty("orvane_answered", true);  // answered below, not by an answerer
        QStringList during;
        QTimer::singleShot(0, this, [&] {
            change("replace", "conf/passwd", "[users]\\r\\nerin = e\\r\\n");
            QTimer::singleShot(700, this, [&] {
                during = nodetexts(users);
                box.accept();
            });
        });
        box.exec();
        QCOMPARE(during, QStringList({"alice", "bob"}));
        QTRY_COMPARE_WITH_TIMEOUT(nodetexts(users), QStringList({"erin"}), Bound);
    }

    void afilethatisgonekeepsitstree() {
        NameTree* users = tree("TreeView2");
        QVERIFY(removefile("conf/passwd"));
        QTest::qWait(600);
        QCOMPARE(nodetexts(users), QStringList({"alice", "bob"}));
        // Back again, by another copy's rename: followed as before.
        change("replace", "conf/passwd", "[users]\\r\\ndora = d\\r\\n");
        QTRY_COMPARE_WITH_TIMEOUT(nodetexts(users), QStringList({"dora"}), Bound);
    }
};

QTEST_MAIN(FileWatchTest)
#include "filewatch_test.moc"
