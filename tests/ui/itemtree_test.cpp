// The repository tree's extras: each node tells its checkout address in its tool tip, and its
// context menu copies that address.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include "config/installation.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

namespace {

// What one context menu showed, and a click on one of its entries (or none).
struct MenuSeen {
    bool shown = false;
    QStringList entries;
};

}  // namespace

class ItemTreeTest : public QObject, public WindowFixture {
    Q_OBJECT

    NameTree* items() { return window->findChild<NameTree*>("TreeView1"); }

    // Asks for the context menu at a place of the tree, as a right click does, and clicks the
    // entry named `click` when there is one.
    MenuSeen menuat(QPoint place, const char* click) {
        MenuSeen seen;
        QTimer::singleShot(0, this, [&seen, click] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            seen.shown = true;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                seen.entries << action->text();
                if (click && action->objectName() == QLatin1String(click)) chosen = action;
            }
            if (chosen)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
            else
                menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, place,
                                items()->viewport()->mapToGlobal(place));
        QApplication::sendEvent(items()->viewport(), &event);
        return seen;
    }

private slots:
    void init() {
        begin("[users]\r\nalice = a\r\n", "[proj:/]\r\nalice = rw\r\n[Site:/]\r\n");
        makerepository("proj");
        makerepository("Site");
        startmain();
    }
    void cleanup() { QCOMPARE(end(), QStringList()); }

    void eachnodetellsitscheckoutaddress() {
        QCOMPARE(items()->nodetooltip(0), checkoutaddresstext("proj"));
        QCOMPARE(items()->nodetooltip(1), checkoutaddresstext("Site"));
        QVERIFY(checkoutaddresstext("Site").startsWith("svn://"));
        QVERIFY(checkoutaddresstext("Site").endsWith("/Site"));
        // As the pointer rests on the node.
        const QPoint place = items()->noderect(1).center();
        QHelpEvent help(QEvent::ToolTip, place, items()->viewport()->mapToGlobal(place));
        QApplication::sendEvent(items()->viewport(), &help);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
        QCOMPARE(QToolTip::text(), checkoutaddresstext("Site"));
        QToolTip::hideText();
        // The user tree's nodes have none.
        QCOMPARE(window->findChild<NameTree*>("TreeView2")->nodetooltip(0), QString());
    }

    void themenucopiestheaddressofthenodeclicked() {
        QApplication::clipboard()->setText("before");
        items()->selectnode(0);
        const MenuSeen seen = menuat(items()->noderect(1).center(), "copyaddress");
        QVERIFY(seen.shown);
        QCOMPARE(seen.entries, QStringList({utf8("复制检出地址")}));
        QCOMPARE(QApplication::clipboard()->text(), checkoutaddresstext("Site"));
        // A right click selects the node it hit, as in every tree.
        QCOMPARE(items()->selectedrows(), QList<int>({1}));
        // Nothing written, nothing asked.
        QCOMPARE(installation->read("conf/authz"),
                 std::string("[proj:/]\r\nalice = rw\r\n[Site:/]\r\n"));
    }

    void amenuclosedwithoutachoicecopiesnothing() {
        QApplication::clipboard()->setText("before");
        const MenuSeen seen = menuat(items()->noderect(0).center(), nullptr);
        QVERIFY(seen.shown);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    // The keyboard's menu key, or Shift+F10, opens the menu of the selected node.
    void themenukeyopensthemenuoftheselectednode_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void themenukeyopensthemenuoftheselectednode() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QApplication::clipboard()->setText("before");
        items()->setFocus();
        QTest::keyClick(items(), Qt::Key_Down);
        QTest::keyClick(items(), Qt::Key_Down);
        QCOMPARE(items()->selectedrows(), QList<int>({1}));
        bool shown = false;
        QTimer::singleShot(0, this, [&shown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            shown = true;
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(items(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(shown);
        QCOMPARE(QApplication::clipboard()->text(), checkoutaddresstext("Site"));
    }

    void theemptypartofthetreehasnomenu() {
        const QPoint empty(10, items()->viewport()->height() - 5);
        QVERIFY(items()->rowat(empty) < 0);
        const MenuSeen seen = menuat(empty, "copyaddress");
        QVERIFY(!seen.shown);
    }
};

QTEST_MAIN(ItemTreeTest)
#include "itemtree_test.moc"
