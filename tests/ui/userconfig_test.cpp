// The user dialog through the main window's buttons: adding, editing, the failure path,
// the filters of both boxes, focus and keys.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <cerrno>
#include <cstring>

#include "config/installation.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace {

// Typed and pasted text have different first lines: typing loses only the characters that do not
// fit, while a paste or drop is refused whole. The second line names what the box takes: letters
// for UserName, letters and digits for PassWord.
const QString TypedLettersHint =
    QString::fromUtf8("输入的字符这里不能用，没有放进来。\n这里只能用英文字母 A–Z、a–z。");
const QString TypedLettersAndDigitsHint = QString::fromUtf8(
    "输入的字符这里不能用，没有放进来。\n这里只能用英文字母 A–Z、a–z 和数字 0–9。");

// The blank line between alice and bob marks a file that was not saved: a save writes the users
// one after another and puts the blank line at the end. A comparison with these bytes therefore
// also catches a rewrite that changes no user.
const char* const Passwd = "[users]\r\nalice = a1\r\n\r\nbob = b2\r\n";
const char* const Authz = "[proj:/]\r\nalice = rw\r\n";

const QString LettersHint = QString::fromUtf8(
    "粘贴或拖入的文字里有这里不能用的字符，没有放进来。\n这里只能用英文字母 A–Z、a–z。");
const QString LettersAndDigitsHint = QString::fromUtf8(
    "粘贴或拖入的文字里有这里不能用的字符，没有放进来。\n"
    "这里只能用英文字母 A–Z、a–z 和数字 0–9。");

}  // namespace

// Each test function, and each row of a _data table, runs between its own init() and cleanup(), so
// it starts with a new installation, the same two users and a newly opened main window. Nothing
// that one test leaves in the files reaches the next.
class UserConfigTest : public QObject, public WindowFixture {
    Q_OBJECT

    QWidget* openadd() {
        QTest::mouseClick(window->findChild<QPushButton*>("adduser"), Qt::LeftButton);
        return shownwindow("UserConfig");
    }
    QWidget* openedit(int row) {
        // row counts from 0 in the tree's order, so 1 is bob in the starting file. The click on
        // the row has to come first: it picks the user that editUser opens, and a later click on
        // deluser acts on the same choice.
        auto* users = window->findChild<NameTree*>("TreeView2");
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->noderect(row).center());
        QTest::mouseClick(window->findChild<QPushButton*>("editUser"), Qt::LeftButton);
        return shownwindow("UserConfig");
    }
    QStringList usernodes() { return nodetexts(window->findChild<NameTree*>("TreeView2")); }
    static QLineEdit* box(QWidget* dialog, const char* name) {
        return dialog->findChild<QLineEdit*>(name);
    }
    // The hint at the box after a refused paste or drop, and none after one that was taken.
    static void checkhint(QLineEdit* edit, bool taken, const QString& hint) {
        if (taken) {
            QVERIFY(!QToolTip::isVisible());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
        QCOMPARE(QToolTip::text(), hint);
        // At the box: just below it, where its left edge is.
        const QPoint below = edit->mapToGlobal(QPoint(0, edit->height()));
        QWidget* tip = nullptr;
        // Qt's tip window has no public class, so it is looked up among the top-level widgets by
        // its internal class name.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
        QVERIFY(tip);
        // The distance is |dx| + |dy|, so a tip 2 pixels to the right of the corner and 16 below
        // it is 18 away and passes; the 40 leaves room for the offset that Qt adds.
        QVERIFY((tip->geometry().topLeft() - below).manhattanLength() < 40);
        QToolTip::hideText();
    }

private slots:
    void init() {
        // The files have to be written before startmain(), since the window reads them as it
        // starts. Page 1, counted from 0, is put in front so that the user tree and its buttons
        // can be clicked.
        begin(Passwd, Authz);
        startmain().findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
    }
    // This also runs after a failed test. A box that came up while the test had no BoxAnswerer of
    // its own was pressed away by stray, and fails the test here.
    void cleanup() { QCOMPARE(end(), QStringList()); }

    void addingausersavesandrefreshesthetree() {
        QWidget* dialog = openadd();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), utf8("添加用户"));
        QVERIFY(!box(dialog, "UserName")->isReadOnly());
        QCOMPARE(box(dialog, "PassWord")->echoMode(), QLineEdit::Password);
        QTest::keyClicks(box(dialog, "UserName"), "carol");
        QTest::keyClicks(box(dialog, "PassWord"), "Secret9");
        // Made just before the click, so seen holds only the boxes of this save. With no answers
        // given, it presses OK.
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("保存成功!")}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // carol goes after the last user, and the blank line moves from between alice and bob to
        // the end. Adding a user gives no rights, so the access file keeps its bytes.
        QCOMPARE(installation->read("conf/passwd"),
                 std::string("[users]\r\nalice = a1\r\nbob = b2\r\ncarol = Secret9\r\n\r\n"));
        QCOMPARE(installation->read("conf/authz"), std::string(Authz));
        QCOMPARE(usernodes(), QStringList({"alice", "bob", "carol"}));
        // A closed dialog is still counted by windowcount() until its deletion has run.
        flushdeletes();
        QCOMPARE(windowcount("UserConfig"), 0);
    }

    // svnserve compares the password file's names without regard to case: adding any of
    // these would take over bob's account.
    void addinganexistingnameisrefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("same name") << "bob";
        QTest::newRow("first letter upper case") << "Bob";
        QTest::newRow("all upper case") << "BOB";
        QTest::newRow("other user, mixed case") << "aLiCe";
    }
    void addinganexistingnameisrefused() {
        QFETCH(QString, name);
        QWidget* dialog = openadd();
        QTest::keyClicks(box(dialog, "UserName"), name);
        QTest::keyClicks(box(dialog, "PassWord"), "new");
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        // One box only: unlike an empty field, a name already in use is not followed by the
        // general failure message.
        QCOMPARE(answers.texts(), QStringList({utf8("已经有相同用户名存在！")}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(installation->read("conf/passwd"), std::string(Passwd));
        QCOMPARE(installation->read("conf/authz"), std::string(Authz));
        flushdeletes();
        // With pending deletions run, finding the same pointer means that the dialog was neither
        // closed nor replaced, and it still holds what was typed.
        QCOMPARE(shownwindow("UserConfig"), dialog);
        QCOMPARE(box(dialog, "UserName")->text(), name);
        QCOMPARE(box(dialog, "PassWord")->text(), QStringLiteral("new"));
    }

    // The file at save time counts: a user added from another dialog while this one was open.
    void anamethatbecameauserwhilethedialogwasopenisrefused() {
        QWidget* dialog = openadd();
        QTest::keyClicks(box(dialog, "UserName"), "carol");
        QTest::keyClicks(box(dialog, "PassWord"), "mine");
        const std::string added = "[users]\r\nalice = a1\r\nbob = b2\r\nCarol = theirs\r\n";
        // Written straight to the file after the dialog opened, so only a read at save time can
        // find it. Carol against the typed carol needs the comparison without regard to case as
        // well.
        installation->write("conf/passwd", added);
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("已经有相同用户名存在！")}));
        QCOMPARE(installation->read("conf/passwd"), added);
    }

    // A user deleted in the main window while their dialog was open is not brought back.
    void editingauserdeletedmeanwhilesavesnothingandcloses() {
        QWidget* dialog = openedit(1);
        QCOMPARE(box(dialog, "UserName")->text(), QStringLiteral("bob"));
        QLineEdit* password = box(dialog, "PassWord");
        password->selectAll();
        QTest::keyClicks(password, "again");
        {
            // The deletion asks first, so Yes is given explicitly; the block ends this answerer
            // before the one for the save is made.
            BoxAnswerer deleted({QMessageBox::Yes});
            QTest::mouseClick(window->findChild<QPushButton*>("deluser"), Qt::LeftButton);
            QCOMPARE(deleted.texts(), QStringList({utf8("确认要删除此用户吗？\n\nbob")}));
        }
        const std::string passwd = installation->read("conf/passwd");
        QCOMPARE(passwd, std::string("[users]\r\nalice = a1\r\n\r\n"));
        const std::string authz = installation->read("conf/authz");
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("此用户已经被删除，密码没有保存。")}));
        QCOMPARE(answers.seen[0].title, utf8("提示"));
        QCOMPARE(answers.seen[0].icon, QMessageBox::Information);
        QCOMPARE(installation->read("conf/passwd"), passwd);
        QCOMPARE(installation->read("conf/authz"), authz);
        flushdeletes();
        QCOMPARE(windowcount("UserConfig"), 0);
        QCOMPARE(usernodes(), QStringList({"alice"}));
    }

    // Only the exact name counts as the same user here: the name the dialog was opened for.
    void editingauserwhosenameisstilllistedsaves() {
        QWidget* dialog = openedit(1);
        // The file now lacks alice and has dave. The save has to change bob in this newer content,
        // so dave stays and alice does not return from what the window had read earlier.
        installation->write("conf/passwd", "[users]\r\nbob = b2\r\ndave = d\r\n");
        QLineEdit* password = box(dialog, "PassWord");
        password->selectAll();
        QTest::keyClicks(password, "again");
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("保存成功!")}));
        QCOMPARE(installation->read("conf/passwd"),
                 std::string("[users]\r\nbob = again\r\ndave = d\r\n\r\n"));
    }

    void editingshowsthestoredpasswordandkeepsthenamefixed() {
        QWidget* dialog = openedit(1);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), utf8("编辑用户"));
        QCOMPARE(EditUserName, std::string());
        QLineEdit* name = box(dialog, "UserName");
        QCOMPARE(name->text(), QStringLiteral("bob"));
        QVERIFY(name->isReadOnly());
        // A fixed name is drawn on the window's colour instead of a text box's. The second
        // comparison is needed because the first would also hold if both boxes had that colour.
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
        // The cursor goes to the end without a selection, so typing adds to the text. Of the two
        // keys only the 9 is taken, while the @ and the space that came from the file stay: the
        // filter looks at what is entered, not at what is stored.
        password->end(false);
        QTest::keyClicks(password, "!9");
        QCOMPARE(password->text(), QStringLiteral("p@ss word9"));
    }

    void failedsavesshowtwomessagesandkeepthedialog_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("first");
        // With both empty, only the name is complained about: the name is checked first and the
        // password is not reached.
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
        // The box about the field comes first, then the general one, both from a single click; the
        // answerer, having no list, presses OK on each.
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
        // Done after the dialog is open, so that it is the save that meets a folder in the file's
        // place.
        QVERIFY(replacebyfolder("conf/passwd"));
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(),
                 QStringList({utf8("发生错误:\r\n") +
                                  QString::fromLocal8Bit(installation->path("conf/passwd")) +
                                  utf8("：这不是普通文件，而是文件夹，程序不读取也不替换它"),
                              utf8("保存失败!")}));
        QCOMPARE(answers.seen[0].title, utf8("错误"));
        QCOMPARE(usernodes(), QStringList({"alice", "bob"}));
    }

    void typedcharactersgothroughtheboxsfilter_data() {
        QTest::addColumn<QString>("boxname");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("name letters") << "UserName"
                                      << "AbzZ"
                                      << "AbzZ";
        // The digit, the space, the hyphen, the underscore and the equals sign drop out one by one
        // and the five letters stay, which gives abcde.
        QTest::newRow("name digits, space, punctuation") << "UserName"
                                                         << "a1 b-c_d=e"
                                                         << "abcde";
        QTest::newRow("name accented and chinese") << "UserName" << utf8("éa中文b") << "ab";
        QTest::newRow("password digits") << "PassWord"
                                         << "a1B2"
                                         << "a1B2";
        // Here the 9 stays, as PassWord takes digits; the same text typed into UserName would
        // leave xyz.
        QTest::newRow("password space, equals, chinese")
            << "PassWord" << utf8("x y=z中9") << "xyz9";
    }
    // Keys and an input method's text are typed: what the box does not take is left out.
    void typedcharactersgothroughtheboxsfilter() {
        QFETCH(QString, boxname);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const QByteArray name = boxname.toUtf8();
        // What was left out is said at the box, as for a refused paste.
        const QString hint = boxname == "UserName" ? TypedLettersHint : TypedLettersAndDigitsHint;
        {
            QWidget* dialog = openadd();
            // type() sends the character itself as the key's text, so Chinese characters reach the
            // box too. typed == kept holds only when nothing was left out, and then no hint may
            // show.
            type(box(dialog, name), typed);
            QCOMPARE(box(dialog, name)->text(), kept);
            checkhint(box(dialog, name), typed == kept, hint);
        }
        {
            QWidget* dialog = openadd();
            QInputMethodEvent composed;
            // An input method commits its whole text in one event, yet the box has to filter it
            // character by character, as with keys, and not refuse it whole like a paste.
            composed.setCommitString(typed);
            QApplication::sendEvent(box(dialog, name), &composed);
            QCOMPARE(box(dialog, name)->text(), kept);
            checkhint(box(dialog, name), typed == kept, hint);
            // A key that the box does not take leaves a selection as it is.
            box(dialog, name)->selectAll();
            // A hyphen fits neither box. Typing over a selection normally replaces it, so a
            // character that was refused only after that would already have cost the text.
            type(box(dialog, name), QStringLiteral("-"));
            QCOMPARE(box(dialog, name)->text(), kept);
            QCOMPARE(box(dialog, name)->selectedText(), kept);
            checkhint(box(dialog, name), false, hint);
        }
    }

    void apasteoradropistakenwholeorrefusedwhole_data() {
        QTest::addColumn<QString>("boxname");
        QTest::addColumn<QString>("brought");
        QTest::addColumn<bool>("taken");
        QTest::newRow("name letters") << "UserName"
                                      << "carol" << true;
        QTest::newRow("name with hyphen") << "UserName"
                                          << "web-app_2" << false;
        QTest::newRow("name with a chinese character") << "UserName" << utf8("li中") << false;
        // A trailing space is enough to refuse the text: it is not trimmed to carol.
        QTest::newRow("name with a space at the end") << "UserName"
                                                      << "carol " << false;
        QTest::newRow("password letters and digits") << "PassWord"
                                                     << "Secret2024" << true;
        QTest::newRow("password with punctuation") << "PassWord"
                                                   << "Secret-2024!" << false;
        QTest::newRow("password with a line break") << "PassWord"
                                                    << "Secret\n2024" << false;
    }
    void apasteoradropistakenwholeorrefusedwhole() {
        QFETCH(QString, boxname);
        QFETCH(QString, brought);
        QFETCH(bool, taken);
        const QByteArray name = boxname.toUtf8();
        const QString hint = boxname == "UserName" ? LettersHint : LettersAndDigitsHint;
        // Into a box that holds "ab" with the cursor between the two: a refusal keeps both.
        const QString before = QStringLiteral("ab");
        // carol pasted between a and b gives acarolb. A refused web-app_2 leaves ab, not the
        // awebappb that dropping single characters would give.
        const QString after = taken ? "a" + brought + "b" : before;
        auto prepared = [&] {
            QWidget* dialog = openadd();
            QLineEdit* edit = box(dialog, name);
            type(edit, before);
            edit->setCursorPosition(1);
            QToolTip::hideText();
            return edit;
        };
        {
            QLineEdit* edit = prepared();
            QApplication::clipboard()->setText(brought);
            edit->paste();
            QCOMPARE(edit->text(), after);
            checkhint(edit, taken, hint);
        }
        {
            QLineEdit* edit = prepared();
            QApplication::clipboard()->setText(brought);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->text(), after);
            checkhint(edit, taken, hint);
        }
        {
            QLineEdit* edit = prepared();
            // As a drag does it: the box takes the drag on entering, then the drop at its end.
            QMimeData data;
            data.setText(brought);
            // Two pixels from the right edge at half height lies behind the short text, so the
            // drop goes in after ab: carol gives abcarol here, where the pastes gave acarolb.
            const QPoint end(edit->width() - 2, edit->height() / 2);
            QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            // The drag has to be accepted even when its text is going to be refused: a real drop
            // follows only an accepted drag, and the refusal and its hint come with the drop.
            QVERIFY(enter.isAccepted());
            QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
            QCOMPARE(edit->text(), taken ? before + brought : before);
            checkhint(edit, taken, hint);
        }
    }

    void arefusedpastekeepswhatitwouldhavereplaced() {
        QWidget* dialog = openedit(1);
        QLineEdit* password = box(dialog, "PassWord");
        QCOMPARE(password->text(), QStringLiteral("b2"));
        // The refusal has to leave the selected b2 in place, where an ordinary paste would have
        // replaced it.
        password->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("new pass"));
        password->paste();
        QCOMPARE(password->text(), QStringLiteral("b2"));
        checkhint(password, false, LettersAndDigitsHint);
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("保存成功!")}));
        // The save went through with the old password: bob still has b2, but the blank line has
        // moved to the end, so the file was written again.
        QCOMPARE(installation->read("conf/passwd"),
                 std::string("[users]\r\nalice = a1\r\nbob = b2\r\n\r\n"));
    }

    // What the administrator pasted is what is stored, or nothing is.
    void thesavedpasswordisthepastedone() {
        QWidget* dialog = openadd();
        QTest::keyClicks(box(dialog, "UserName"), "carol");
        QApplication::clipboard()->setText(QStringLiteral("Secret-2024!"));
        box(dialog, "PassWord")->paste();
        // Nothing of the text is let in, not even Secret2024 without its marks, which would be
        // stored as a password that nobody pasted.
        QCOMPARE(box(dialog, "PassWord")->text(), QString());
        {
            BoxAnswerer answers;
            QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
            QCOMPARE(answers.texts(), QStringList({utf8("密码不能为空!"), utf8("保存失败!")}));
        }
        QCOMPARE(installation->read("conf/passwd"), std::string(Passwd));

        QApplication::clipboard()->setText(QStringLiteral("Secret2024"));
        box(dialog, "PassWord")->paste();
        BoxAnswerer answers;
        QTest::mouseClick(dialog->findChild<QPushButton*>("save"), Qt::LeftButton);
        QCOMPARE(answers.texts(), QStringList({utf8("保存成功!")}));
        QCOMPARE(installation->read("conf/passwd"),
                 std::string("[users]\r\nalice = a1\r\nbob = b2\r\ncarol = Secret2024\r\n\r\n"));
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
        // QLineEdit stops at 32767 characters unless told otherwise, so 40000 shows that this
        // limit does not apply. The b typed after them makes 40001, so typing is not capped
        // either.
        const QString longtext(40000, QLatin1Char('a'));
        QApplication::clipboard()->setText(longtext);
        edit->paste();
        QCOMPARE(edit->text().size(), longtext.size());
        QCOMPARE(edit->text(), longtext);
        type(edit, QStringLiteral("b"));
        QCOMPARE(edit->text().size(), 40001);
    }

    // Backspace works as in any text box; Enter in either box saves, and changes no text.
    void backspaceeditsandentersaves() {
        QWidget* dialog = openadd();
        QLineEdit* name = box(dialog, "UserName");
        QTest::keyClicks(name, "abc");
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(name->text(), QStringLiteral("ab"));
        {
            BoxAnswerer answers;
            // Return is the main key and Enter, used in the password box below, the one on the
            // number pad; both have to save.
            QTest::keyClick(name, Qt::Key_Return);
            QCOMPARE(answers.texts(), QStringList({utf8("密码不能为空!"), utf8("保存失败!")}));
        }
        QCOMPARE(name->text(), QStringLiteral("ab"));
        QCOMPARE(shownwindow("UserConfig"), dialog);
        QTest::keyClicks(box(dialog, "PassWord"), "pw");
        {
            BoxAnswerer answers;
            QTest::keyClick(box(dialog, "PassWord"), Qt::Key_Enter);
            QCOMPARE(answers.texts(), QStringList({utf8("保存成功!")}));
        }
        // ab is put after bob: a new user is appended to the list, not sorted into it.
        QCOMPARE(installation->read("conf/passwd"),
                 std::string("[users]\r\nalice = a1\r\nbob = b2\r\nab = pw\r\n\r\n"));
        flushdeletes();
        QCOMPARE(windowcount("UserConfig"), 0);
    }

    void escapeclosesandsavesnothing() {
        QWidget* dialog = openedit(1);
        // The x makes an unsaved change, so that there is something Escape could wrongly write to
        // the file.
        QTest::keyClicks(box(dialog, "PassWord"), "x");
        QTest::keyClick(box(dialog, "PassWord"), Qt::Key_Escape);
        flushdeletes();
        QCOMPARE(windowcount("UserConfig"), 0);
        QCOMPARE(installation->read("conf/passwd"), std::string(Passwd));
        QCOMPARE(stray->seen.size(), 0);
    }

    void thefocusstartsonsavewhereenteristhesave() {
        QWidget* dialog = openadd();
        auto* save = dialog->findChild<QPushButton*>("save");
        // The save button has the focus from the start, and Tab goes on to PassWord and then to
        // UserName. Return on the untouched dialog therefore tries to save and ends at the check
        // for an empty name.
        QCOMPARE(dialog->focusWidget(), save);
        QCOMPARE(save->nextInFocusChain(), box(dialog, "PassWord"));
        QCOMPARE(box(dialog, "PassWord")->nextInFocusChain(), box(dialog, "UserName"));
        BoxAnswerer answers;
        QTest::keyClick(save, Qt::Key_Return);
        QCOMPARE(answers.texts(), QStringList({utf8("用户名不能为空!"), utf8("保存失败!")}));
    }

    void closingthedialogsavesnothing() {
        QWidget* dialog = openadd();
        // Both boxes are filled with values that a save would take, so an unchanged file means
        // that closing did not save, not that a check refused the input.
        QTest::keyClicks(box(dialog, "UserName"), "dave");
        QTest::keyClicks(box(dialog, "PassWord"), "pw");
        dialog->close();
        flushdeletes();
        QCOMPARE(windowcount("UserConfig"), 0);
        QCOMPARE(installation->read("conf/passwd"), std::string(Passwd));
    }
};

// QTEST_MAIN supplies a main() that creates the QApplication and runs the private slots as tests.
// The .moc include has to stay below the class, because the code that moc generates for a Q_OBJECT
// class in a .cpp file needs its definition.
QTEST_MAIN(UserConfigTest)
#include "userconfig_test.moc"
