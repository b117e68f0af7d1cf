// The core's messages as message boxes: text, title, icon, the OK button, file bytes decoded
// in the system's encoding, and the ordinary pointer while a tool's wait cursor is up.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <memory>

#include "config/messages.h"
#include "ui/messagebox.h"
#include "ui/translation.h"
#include "ui/waitcursor.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

// Shows real message boxes and compares what a BoxAnswerer records of each with what was asked
// for. installmessagebox() runs once, ahead of the tests, and Qt Test then calls init() and
// cleanup() around each test row. The LoopGuard made in init() spans the row and must not have
// expired by its end. A BoxAnswerer has to exist before the call that shows a box, because that
// call returns only after the box is answered.
class MessageBoxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopGuard> guard;

private slots:
    void initTestCase() { installmessagebox(); }
    void init() { guard = std::make_unique<LoopGuard>(); }
    void cleanup() {
        QVERIFY(!guard->expired());
        guard.reset();
    }

    // The core's icon travels as an int and is cast back in the test; shownicon is the Qt icon it
    // must turn into.
    void messagesshowasboxes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QByteArray>("filebytes");
        QTest::addColumn<QMessageBox::Icon>("shownicon");
        QTest::newRow("information")
            << QByteArray("创建库成功！") << QByteArray("提示") << int(Icon::Information)
            << QByteArray() << QMessageBox::Information;
        QTest::newRow("no icon, no title")
            << QByteArray("用户名不能为空!") << QByteArray() << int(Icon::None) << QByteArray()
            << QMessageBox::NoIcon;
        // The bytes from \xe4 on are outside ASCII, so this row depends on how file bytes are
        // decoded; the other rows pass none.
        QTest::newRow("file bytes")
            << QByteArray("发生错误:\r\n") << QByteArray("错误") << int(Icon::None)
            << QByteArray("[a:/]\r\n\xe4\xb8\xad = r\r\n") << QMessageBox::NoIcon;
    }
    void messagesshowasboxes() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, title);
        QFETCH(int, icon);
        QFETCH(QByteArray, filebytes);
        QFETCH(QMessageBox::Icon, shownicon);
        BoxAnswerer answers;
        showmessage({text.toStdString(), title.toStdString(), Icon(icon), filebytes.toStdString()});
        // A failed QCOMPARE returns from the test, so seen[0] is not reached when no box was
        // recorded.
        QCOMPARE(answers.seen.size(), 1);
        // Nothing is put between the two parts: the line break before the file bytes belongs to
        // the row's text.
        QCOMPARE(answers.seen[0].text, QString::fromUtf8(text) + QString::fromLocal8Bit(filebytes));
        QCOMPARE(answers.seen[0].title, QString::fromUtf8(title));
        QCOMPARE(answers.seen[0].icon, shownicon);
        QCOMPARE(answers.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!answers.seen[0].cursoroverridden);
    }

    void aboxduringatoolshowstheordinarypointer() {
        BoxAnswerer answers;
        {
            // The block ends this object's life before the check below that no override cursor is
            // left.
            WaitCursor wait;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            notice("服务安装成功！", "提示");
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(answers.texts(), QStringList({utf8("服务安装成功！")}));
        // The override is still there while the box is up, but with the arrow's shape, and the
        // wait shape is back once the box closes.
        QVERIFY(answers.seen[0].cursoroverridden);
        QCOMPARE(answers.seen[0].overrideshape, Qt::ArrowCursor);
    }

    // Qt's own texts in Chinese, as the rest of the program: a confirmation's buttons, a
    // notice's button, and a text box's context menu.
    void qtsowntextsarechinese() {
        // Runs before the widgets are built, because they take their texts then. This test is
        // declared last, and slots run in that order, so the other tests come before the
        // translation.
        installtranslation();
        BoxAnswerer answers({QMessageBox::No});
        QWidget parent;
        QVERIFY(!confirm(&parent, "确认要删除此用户吗？", "用户删除确认", "bob"));
        notice("保存成功!", "提示", false);
        QCOMPARE(answers.seen.size(), 2);
        QCOMPARE(answers.seen[0].text, utf8("确认要删除此用户吗？\n\nbob"));
        // The order of the buttons differs between platforms, so the texts are sorted before the
        // comparison.
        QStringList yesno = answers.seen[0].buttontexts;
        yesno.sort();
        QCOMPARE(yesno, QStringList({utf8("否(&N)"), utf8("是(&Y)")}));
        QCOMPARE(answers.seen[1].buttontexts, QStringList({utf8("确定")}));

        QLineEdit box;
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList items;
        // An action's text can carry its shortcut after a tab; the part before it is compared.
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) items << action->text().split('\t').first();
        QVERIFY2(items.contains(utf8("粘贴(&P)")), qPrintable(items.join('|')));
        QVERIFY2(items.contains(utf8("全选")), qPrintable(items.join('|')));
    }
};

QTEST_MAIN(MessageBoxTest)
#include "messagebox_test.moc"
