// The user dialog through the main window's buttons: adding, editing, the failure path,
// the filters of both boxes, focus and keys.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "config/installation.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace {

const char* const Passwd = "[users]\r\nalice = a1\r\n\r\nbob = b2\r\n";
const char* const Authz = "[proj:/]\r\nalice = rw\r\n";

}  // namespace

class UserConfigTest : public QObject, public WindowFixture {
    Q_OBJECT

    QWidget* openadd() {
        QTest::mouseClick(window->findChild<QPushButton*>("adduser"), Qt::LeftButton);
        return shownwindow("UserConfig");
    }
    QWidget* openedit(int row) {
        auto* users = window->findChild<NameTree*>("TreeView2");
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->noderect(row).center());
        QTest::mouseClick(window->findChild<QPushButton*>("editUser"), Qt::LeftButton);
        return shownwindow("UserConfig");
    }
    QStringList usernodes() { return nodetexts(window->findChild<NameTree*>("TreeView2")); }
    static QLineEdit* box(QWidget* dialog, const char* name) {
        return dialog->findChild<QLineEdit*>(name);
    }

private slots:
    void init() {
        begin(Passwd, Authz);
        startmain().findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
    }
    void cleanup() { QCOMPARE(end(), QStringList()); }

    void addingausersavesandrefreshesthetree() {
        QWidget* dialog = openadd();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), utf8("添加用户"));
        QVERIFY(!box(dialog, "UserName")->isReadOnly());
        QCOMPARE(box(dialog, "PassWord")->echoMode(), QLineEdit::Password);
        QTest::keyClicks(box(dialog, "UserName"), "carol");
        QTest::keyClicks(box(dialog, "PassWord"), "Secret9");
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("保存成功!")}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(installation->read("conf/passwd"),
                 std::string("[users]\r\nalice = a1\r\nbob = b2\r\ncarol = Secret9\r\n\r\n"));
        QCOMPARE(installation->read("conf/authz"), std::string(Authz));
        QCOMPARE(usernodes(), QStringList({"alice", "bob", "carol"}));
        flushdeletes();
        QCOMPARE(windowcount("UserConfig"), 0);
    }

    void addinganexistingnamereplacesthepassword() {
        QWidget* dialog = openadd();
        QTest::keyClicks(box(dialog, "UserName"), "bob");
        QTest::keyClicks(box(dialog, "PassWord"), "new");
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("保存成功!")}));
        QCOMPARE(installation->read("conf/passwd"),
                 std::string("[users]\r\nalice = a1\r\nbob = new\r\n\r\n"));
    }

    void editingshowsthestoredpasswordandkeepsthenamefixed() {
        QWidget* dialog = openedit(1);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), utf8("编辑用户"));
        QCOMPARE(EditUserName, std::string());
        QLineEdit* name = box(dialog, "UserName");
        QCOMPARE(name->text(), QStringLiteral("bob"));
        QVERIFY(name->isReadOnly());
        QCOMPARE(name->palette().color(QPalette::Base),
                 name->palette().color(QPalette::Inactive, QPalette::Window));
        QVERIFY(name->palette().color(QPalette::Base) !=
                box(dialog, "PassWord")->palette().color(QPalette::Base));
        QCOMPARE(box(dialog, "PassWord")->text(), QStringLiteral("b2"));
        QTest::keyClicks(name, "x");
        QCOMPARE(name->text(), QStringLiteral("bob"));

        QLineEdit* password = box(dialog, "PassWord");
        password->selectAll();
        QTest::keyClicks(password, "Changed7");
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("保存成功!")}));
        QCOMPARE(installation->read("conf/passwd"),
                 std::string("[users]\r\nalice = a1\r\nbob = Changed7\r\n\r\n"));
    }

    void astoredpasswordwithothercharactersstaysasitis() {
        installation->write("conf/passwd", "[users]\r\nbob = p@ss word\r\n");
        QVERIFY(window->readuser());
        QWidget* dialog = openedit(0);
        QLineEdit* password = box(dialog, "PassWord");
        QCOMPARE(password->text(), QStringLiteral("p@ss word"));
        password->end(false);
        QTest::keyClicks(password, "!9");
        QCOMPARE(password->text(), QStringLiteral("p@ss word9"));
    }

    void failedsavesshowtwomessagesandkeepthedialog_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("first");
        QTest::newRow("both empty") << ""
                                    << "" << utf8("用户名不能为空!");
        QTest::newRow("no password") << "dave"
                                     << "" << utf8("密码不能为空!");
        QTest::newRow("no name") << ""
                                 << "pw" << utf8("用户名不能为空!");
    }
    void failedsavesshowtwomessagesandkeepthedialog() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, first);
        QWidget* dialog = openadd();
        QTest::keyClicks(box(dialog, "UserName"), name);
        QTest::keyClicks(box(dialog, "PassWord"), password);
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({first, utf8("保存失败!")}));
        QCOMPARE(answers.seen[1].title, utf8("提示"));
        QCOMPARE(answers.seen[1].icon, QMessageBox::NoIcon);
        flushdeletes();
        QCOMPARE(shownwindow("UserConfig"), dialog);
        QCOMPARE(box(dialog, "UserName")->text(), name);
        QCOMPARE(box(dialog, "PassWord")->text(), password);
        QCOMPARE(installation->read("conf/passwd"), std::string(Passwd));
    }

    void aswrittenfilethatcannotbereplacedfails() {
        QWidget* dialog = openadd();
        QTest::keyClicks(box(dialog, "UserName"), "dave");
        QTest::keyClicks(box(dialog, "PassWord"), "pw");
        QVERIFY(replacebyfolder("conf/passwd"));
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(),
                 QStringList({utf8("发生错误:\r\n") + QString::fromLocal8Bit(std::strerror(EISDIR)),
                              utf8("保存失败!")}));
        QCOMPARE(answers.seen[0].title, utf8("错误"));
        QCOMPARE(usernodes(), QStringList({"alice", "bob"}));
    }

    void theboxesletonlytheirownfilterthrough_data() {
        QTest::addColumn<QString>("boxname");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("name letters") << "UserName"
                                      << "AbzZ"
                                      << "AbzZ";
        QTest::newRow("name digits, space, punctuation") << "UserName"
                                                         << "a1 b-c_d=e"
                                                         << "abcde";
        QTest::newRow("name accented and chinese") << "UserName" << utf8("éa中文b") << "ab";
        QTest::newRow("password digits") << "PassWord"
                                         << "a1B2"
                                         << "a1B2";
        QTest::newRow("password space, equals, chinese")
            << "PassWord" << utf8("x y=z中9") << "xyz9";
    }
    void theboxesletonlytheirownfilterthrough() {
        QFETCH(QString, boxname);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const QByteArray name = boxname.toUtf8();
        {
            QWidget* dialog = openadd();
            type(box(dialog, name), typed);
            QCOMPARE(box(dialog, name)->text(), kept);
        }
        {
            QWidget* dialog = openadd();
            QApplication::clipboard()->setText(typed);
            box(dialog, name)->paste();
            QCOMPARE(box(dialog, name)->text(), kept);
        }
        {
            QWidget* dialog = openadd();
            QInputMethodEvent composed;
            composed.setCommitString(typed);
            QApplication::sendEvent(box(dialog, name), &composed);
            QCOMPARE(box(dialog, name)->text(), kept);
        }
    }

    void theboxeshavenolengthlimit_data() {
        QTest::addColumn<QString>("boxname");
        QTest::newRow("UserName") << "UserName";
        QTest::newRow("PassWord") << "PassWord";
    }
    void theboxeshavenolengthlimit() {
        QFETCH(QString, boxname);
        QWidget* dialog = openadd();
        QLineEdit* edit = box(dialog, boxname.toUtf8().constData());
        const QString longtext(40000, QLatin1Char('a'));
        QApplication::clipboard()->setText(longtext);
        edit->paste();
        QCOMPARE(edit->text().size(), longtext.size());
        QCOMPARE(edit->text(), longtext);
        type(edit, QStringLiteral("b"));
        QCOMPARE(edit->text().size(), 40001);
    }

    void enterandbackspacebehaveasinanytextbox() {
        QWidget* dialog = openadd();
        QLineEdit* name = box(dialog, "UserName");
        QTest::keyClicks(name, "abc");
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(name->text(), QStringLiteral("ab"));
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClick(name, Qt::Key_Enter);
        QCOMPARE(name->text(), QStringLiteral("ab"));
        QCOMPARE(stray->seen.size(), 0);  // Enter saves nothing
        QCOMPARE(shownwindow("UserConfig"), dialog);
    }

    void thefocusstartsonsavewhereenteristhesave() {
        QWidget* dialog = openadd();
        auto* save = dialog->findChild<QPushButton*>("save");
        QCOMPARE(dialog->focusWidget(), save);
        QCOMPARE(save->nextInFocusChain(), box(dialog, "PassWord"));
        QCOMPARE(box(dialog, "PassWord")->nextInFocusChain(), box(dialog, "UserName"));
        BoxAnswerer answers;
        QTest::keyClick(save, Qt::Key_Return);
        QCOMPARE(answers.texts(), QStringList({utf8("用户名不能为空!"), utf8("保存失败!")}));
    }

    void closingthedialogsavesnothing() {
        QWidget* dialog = openadd();
        QTest::keyClicks(box(dialog, "UserName"), "dave");
        QTest::keyClicks(box(dialog, "PassWord"), "pw");
        dialog->close();
        flushdeletes();
        QCOMPARE(windowcount("UserConfig"), 0);
        QCOMPARE(installation->read("conf/passwd"), std::string(Passwd));
    }
};

QTEST_MAIN(UserConfigTest)
#include "userconfig_test.moc"
