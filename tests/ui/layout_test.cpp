// Places, sizes and window kinds of every window, from the twips of the layouts.
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "config/installation.h"
#include "ui/mainwindow.h"
#include "ui/nametree.h"
#include "ui/twips.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;

// Opens the windows through the main window's own buttons and compares what Qt reports about them
// with fixed numbers: geometry, table rows, colours, fonts, captions and window flags. Expected
// lengths are written in twips and go through twips() before the comparison, so the comparison
// itself is in pixels. opendialog() is the way in for the tests and relies on init() having
// started the main window on an installation with two users and one section. Tests with a _data
// slot run once for each row, with init() and cleanup() around each run.
class LayoutTest : public QObject, public WindowFixture {
    Q_OBJECT

    QWidget* opendialog(const QString& name) {
        // The click goes to the button found by its object name, so the dialog opens through the
        // main window's own handler and not by a direct call.
        auto click = [this](const char* button) {
            QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
        };
        if (name == "ItemAdd") click("Additembtn");
        // adduser belongs to the second tab, so that tab has to be current before its button is
        // clicked.
        if (name == "UserConfig") {
            window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
            click("adduser");
        }
        // Without a selected node ItemConfigbtn only warns and opens nothing. init() writes a
        // single section, [proj:/], so row 0 is the one node there is.
        if (name == "ItemConfig") {
            auto* items = window->findChild<NameTree*>("TreeView1");
            items->selectnode(0);
            click("ItemConfigbtn");
        }
        // The main window is handed out directly; a dialog is looked up among the shown windows
        // after the click, and the result may be null, which callers check with QVERIFY.
        return name == "Main" ? window.get() : shownwindow(name.toLatin1().constData());
    }

private slots:
    // The section names no user, while the password file has two; rowsof_therulesdialog() counts
    // on both facts.
    void init() {
        begin("[users]\r\nalice = a\r\nbob = b\r\n", "[proj:/]\r\n");
        startmain();
    }
    // end() hands back a list of strings that has to be empty, so a test fails here even when its
    // own checks passed.
    void cleanup() { QCOMPARE(end(), QStringList()); }

    // Each place is measured from the top left corner of the window or control named in `within`.
    // For SSTab1 that is the tab widget itself and not its page, so a top of 480 includes the
    // height of the tab bar. The numbers fit together: the right-hand buttons end at 7560 + 1095 =
    // 8655, which leaves 120 of the tab widget's 8775, and UserRows starts at 345, where
    // CheckoutAddress ends, and reaches 345 + 4350 = 4695, the full height of its frame.
    void controlsstandwherethelayoutsays_data() {
        QTest::addColumn<QString>("windowname");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("within");
        QTest::addColumn<QRect>("place");
        struct Row {
            const char *window, *control, *within;
            int left, top, width, height;
        };
        const Row rows[] = {
            {"Main", "SSTab1", "Main", 120, 120, 8775, 4815},
            {"Main", "TreeView1", "SSTab1", 120, 480, 7335, 4215},
            {"Main", "ServiceState", "SSTab1", 7560, 1800, 1095, 495},
            {"Main", "installservice", "SSTab1", 7560, 2400, 1095, 375},
            {"Main", "unservice", "SSTab1", 7560, 2880, 1095, 375},
            {"Main", "Additembtn", "SSTab1", 7560, 3360, 1095, 375},
            {"Main", "ItemConfigbtn", "SSTab1", 7560, 3840, 1095, 375},
            {"Main", "delitembtn", "SSTab1", 7560, 4320, 1095, 375},
            {"Main", "TreeView2", "SSTab1", 120, 480, 7335, 4215},
            {"Main", "adduser", "SSTab1", 7560, 3360, 1095, 375},
            {"Main", "editUser", "SSTab1", 7560, 3840, 1095, 375},
            {"Main", "deluser", "SSTab1", 7560, 4320, 1095, 375},
            {"Main", "Frame1", "SSTab1", 120, 480, 8535, 4215},
            {"Main", "Label1", "Frame1", 240, 360, 8055, 3015},
            {"Main", "Label2", "Frame1", 240, 3720, 975, 255},
            {"Main", "Label3", "Frame1", 1200, 3710, 2655, 255},
            {"Main", "Label4", "Frame1", 3840, 3720, 1095, 375},
            {"Main", "Label5", "Frame1", 4800, 3710, 2895, 255},
            {"ItemAdd", "frame", "ItemAdd", 120, 120, 4215, 1575},
            {"ItemAdd", "Label", "frame", 120, 460, 2055, 375},
            {"ItemAdd", "Text1", "frame", 720, 360, 3255, 375},
            {"ItemAdd", "Label1", "frame", 720, 840, 3255, 375},
            {"ItemAdd", "Command1", "frame", 2640, 1080, 1335, 375},
            {"ItemConfig", "Frame1", "ItemConfig", 120, 120, 5055, 4695},
            {"ItemConfig", "Command1", "ItemConfig", 2760, 4920, 1215, 375},
            {"ItemConfig", "Command2", "ItemConfig", 4080, 4920, 1095, 375},
            {"ItemConfig", "CheckoutAddress", "Frame1", 120, 0, 4935, 345},
            {"ItemConfig", "UserRows", "Frame1", 120, 345, 4935, 4350},
            {"UserConfig", "Frame1", "UserConfig", 120, 120, 4215, 2415},
            {"UserConfig", "Label1", "Frame1", 120, 360, 855, 375},
            {"UserConfig", "UserName", "Frame1", 1080, 240, 2775, 375},
            {"UserConfig", "Label3", "Frame1", 1080, 720, 2775, 255},
            {"UserConfig", "Label2", "Frame1", 120, 1200, 855, 375},
            {"UserConfig", "PassWord", "Frame1", 1080, 1080, 2775, 375},
            {"UserConfig", "Label4", "Frame1", 1080, 1560, 2535, 255},
            {"UserConfig", "save", "Frame1", 3000, 1920, 1095, 375},
        };
        // The row name joins window and control because names such as Label1 and Frame1 occur in
        // several windows. The four numbers are converted one by one, so the expected width is
        // twips(width) and not the distance between two converted edges, which rounding could make
        // different.
        for (const Row& row : rows)
            QTest::addRow("%s %s", row.window, row.control)
                << row.window << row.control << row.within
                << QRect(twips(row.left), twips(row.top), twips(row.width), twips(row.height));
    }
    void controlsstandwherethelayoutsays() {
        QFETCH(QString, windowname);
        QFETCH(QString, control);
        QFETCH(QString, within);
        QFETCH(QRect, place);
        QWidget* top = opendialog(windowname);
        QVERIFY(top);
        // findChild() searches only below the object it is called on, so a window that is its own
        // reference has to be taken directly.
        QWidget* reference = within == windowname ? top : top->findChild<QWidget*>(within);
        QWidget* widget = top->findChild<QWidget*>(control);
        QVERIFY(reference && widget);
        // Only the tab whose control it is need be shown.
        if (auto* tabs = qobject_cast<QTabWidget*>(reference))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(widget)) tabs->setCurrentIndex(i);
        // mapTo() adds up the offsets of all parents between the control and the reference, such
        // as the tab page, and therefore needs the reference to be an ancestor of the control.
        QCOMPARE(QRect(widget->mapTo(reference, QPoint(0, 0)), widget->size()), place);
        // Nothing sticks out of the page or frame it is on.
        QVERIFY(widget->parentWidget()->rect().contains(widget->geometry()));
    }

    void rowsof_therulesdialog() {
        QWidget* dialog = opendialog("ItemConfig");
        auto* rows = dialog->findChild<QTableView*>("UserRows");
        QVERIFY(rows);
        QAbstractItemModel* model = rows->model();
        // One row for each user of the password file, although the section itself has no rule for
        // either of them.
        QCOMPARE(model->rowCount(), 2);
        // Rows 345 twips apart from the top of the view; the columns side by side in the order
        // name, read, write, the actual access, the name at the left edge.
        for (int k = 0; k < 2; ++k) {
            // Left edge expected for the next column, started afresh in each row. It follows the
            // real widths, so the test fixes the order and the absence of gaps but no width.
            int left = 0;
            for (int column = 0; column < 4; ++column) {
                const QRect place = rows->visualRect(model->index(k, column));
                // visualRect() counts from the top of the viewport, so the first row must be at 0.
                // The converted height is multiplied by the row, not the twips, so rounding cannot
                // build up differently from row to row.
                QCOMPARE(place.top(), twips(345) * k);
                QCOMPARE(place.height(), twips(345));
                QCOMPARE(place.left(), left);
                QVERIFY(place.width() > 0);
                // QRect::right() is the last pixel inside the rectangle, one less than left plus
                // width: a column at 0 that is 100 wide has right() 99, and the next must start at
                // 100.
                left = place.right() + 1;
            }
        }
        // The write cell of the last user has to lie wholly inside the visible part, so it can be
        // reached without scrolling.
        const QRect write = rows->visualRect(model->index(1, 2));
        QVERIFY(rows->viewport()->rect().contains(write));
    }

    void escapeclosesthedialog_data() {
        QTest::addColumn<QString>("windowname");
        QTest::newRow("ItemAdd") << "ItemAdd";
        QTest::newRow("ItemConfig") << "ItemConfig";
        QTest::newRow("UserConfig") << "UserConfig";
    }
    // Esc closes each dialog from the control that has the focus, and nothing is saved.
    void escapeclosesthedialog() {
        QFETCH(QString, windowname);
        // Both files are read before the dialog opens, so a write caused by opening it would be
        // noticed as well as one caused by Esc.
        const std::string passwd = installation->read("conf/passwd");
        const std::string authz = installation->read("conf/authz");
        QWidget* dialog = opendialog(windowname);
        QVERIFY(dialog);
        QVERIFY(dialog->focusWidget());
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        // Deferred deletions are carried out first, so that a dialog waiting to be deleted is not
        // counted as still there.
        flushdeletes();
        QCOMPARE(windowcount(windowname.toLatin1().constData()), 0);
        QCOMPARE(installation->read("conf/passwd"), passwd);
        QCOMPARE(installation->read("conf/authz"), authz);
    }

    void labelcoloursandfonts() {
        QWidget* add = opendialog("ItemAdd");
        auto* hint = add->findChild<QWidget*>("Label1");
        // Compared with the highlight colour of the label's own palette and not with fixed
        // numbers, so the check holds under whatever colours the desktop uses.
        QCOMPARE(hint->palette().color(QPalette::WindowText),
                 hint->palette().color(QPalette::Highlight));
        QWidget* user = opendialog("UserConfig");
        for (const char* name : {"Label3", "Label4"})
            QCOMPARE(user->findChild<QWidget*>(name)->palette().color(QPalette::WindowText),
                     QColor(0, 128, 128));
        for (const char* name : {"Label1", "Label2"}) {
            const QFont font = user->findChild<QWidget*>(name)->font();
            // QFont::family() gives the family that was asked for, not the one the system found,
            // so this passes on machines without that font. pointSizeF() would be -1 if the size
            // had been set in pixels.
            QCOMPARE(font.family(), utf8("宋体"));
            QCOMPARE(font.pointSizeF(), 10.5);
        }
    }

    // The client sizes are twips held in a QSize and are converted only in windowkinds(). ItemAdd
    // stands apart from the other two dialogs: it can be resized, has both the minimise and
    // maximise buttons and is not owned by the main window.
    void windowkinds_data() {
        QTest::addColumn<QString>("windowname");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<bool>("maximise");
        QTest::addColumn<bool>("owned");  // owned by the main window: no taskbar entry
        QTest::newRow("Main") << "Main"
                              << "Orvane" << QSize(9030, 5070) << true << true << false << false;
        QTest::newRow("ItemAdd") << "ItemAdd" << utf8("添加库") << QSize(4455, 1785) << false
                                 << true << true << false;
        QTest::newRow("ItemConfig") << "ItemConfig" << utf8("项目权限设置") << QSize(5280, 5430)
                                    << true << false << false << true;
        QTest::newRow("UserConfig") << "UserConfig" << utf8("添加用户") << QSize(4455, 2655) << true
                                    << false << false << true;
    }
    void windowkinds() {
        QFETCH(QString, windowname);
        QFETCH(QString, caption);
        QFETCH(QSize, client);
        QFETCH(bool, fixed);
        QFETCH(bool, minimise);
        QFETCH(bool, maximise);
        QFETCH(bool, owned);
        QWidget* top = opendialog(windowname);
        QVERIFY(top);
        QCOMPARE(top->windowTitle(), caption);
        // QWidget::size() leaves out the title bar and frame, which is why the client size is the
        // one to compare.
        QCOMPARE(top->size(), QSize(twips(client.width()), twips(client.height())));
        // A window counts as fixed when its smallest and largest sizes are equal, since Qt then
        // leaves no room for resizing.
        QCOMPARE(top->minimumSize() == top->maximumSize(), fixed);
        QCOMPARE(bool(top->windowFlags() & Qt::WindowMinimizeButtonHint), minimise);
        QCOMPARE(bool(top->windowFlags() & Qt::WindowMaximizeButtonHint), maximise);
        QVERIFY(top->windowFlags() & Qt::WindowCloseButtonHint);
        // The main window has no parent, so the comparison is false for it too, as its data row
        // expects.
        QCOMPARE(top->parentWidget() == window.get(), owned);
        QVERIFY(!top->windowIcon().isNull());
        // windowType() masks out the type bits for an exact comparison. Testing with & would not
        // do, because the bits of Qt::Tool include those of Qt::Dialog.
        if (windowname == "ItemConfig") QCOMPARE(top->windowType(), Qt::Tool);
        // Centred on the screen.
        const QPoint middle = top->screen()->availableGeometry().center();
        // The frame is included here, unlike in the size check. The distance is the sum of both
        // directions, so one pixel off across and one down, as rounding can give, makes 2 and
        // still passes.
        QVERIFY((top->frameGeometry().center() - middle).manhattanLength() <= 2);
    }
};

// Makes the application object and runs the slots. The moc include below is needed because the
// Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
