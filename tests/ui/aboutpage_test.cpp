// The about page: the text byte for byte, the two link labels and what a click hands on.
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "config/installation.h"
#include "support/testsupport.h"
#include "ui/aboutpage.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "uitest.h"

using namespace orvane;
using namespace orvane::uitest;
using orvane::test::TempInstallation;

namespace {

// The eleven lines in UTF-8, each ended by CR LF, written out as bytes.
const char AboutBytes[] =
    "\x20\x20\x20\x20\xe5\xbe\x88\xe5\xa4\x9a\xe6\x97\xb6\xe5\x80\x99\xe4\xb8\x8d\xe6\x98\xaf\xe5"
    "\xa4"
    "\xaa\xe6\x83\xb3\xe6\x91\xb8\xe7\x9d\x80\xe5\x91\xbd\xe4\xbb\xa4\xe8\xa1\x8c\xe6\x95\xb2\xe6"
    "\x9d"
    "\xa5\xe6\x95\xb2\xe5\x8e\xbb\xef\xbc\x8c\xe6\x84\x9f\xe8\xa7\x89\xe8\xbf\x98\xe6\x98\xaf\xe6"
    "\x9c"
    "\x89\xe7\x82\xb9\xe7\x83\xa6\xe8\xba\x81\xef\xbc\x8c\xe4\xb8\x80\xe7\x8b\xa0\xe5\xbf\x83\xe8"
    "\xbf"
    "\x98\xe6\x98\xaf\xe5\x86\x99\xe4\xb8\xaa\xe7\x95\x8c\xe9\x9d\xa2\xe5\xa4\x96\xe5\xa3\xb3\xef"
    "\xbc"
    "\x8c\xe5\xb8\x8c\xe6\x9c\x9b\xe5\xaf\xb9\xe5\xa4\xa7\xe5\xae\xb6\xe6\x9c\x89\xe5\xb8\xae\xe5"
    "\x8a"
    "\xa9\xef\xbc\x81\xe6\x9c\xac\xe8\xbd\xaf\xe4\xbb\xb6\xe5\x8a\x9f\xe8\x83\xbd\xe7\xae\x80\xe5"
    "\x8d"
    "\x95\xef\xbc\x8c\xe6\xb2\xa1\xe6\x9c\x89\xe5\x8a\xa0\xe5\x85\xa5\xe5\x88\x86\xe7\xbb\x84\xef"
    "\xbc"
    "\x8c\xe7\x9b\xae\xe5\xbd\x95\xe6\x8e\xa7\xe5\x88\xb6\xe7\xad\x89\xef\xbc\x8c\xe9\x80\x82\xe5"
    "\x90"
    "\x88\xe5\xb0\x8f\xe8\x8c\x83\xe5\x9b\xb4\xe4\xbd\xbf\xe7\x94\xa8\xef\xbc\x81\x0d\x0a\x0d\x0a"
    "\x20"
    "\x20\x20\x20\x20\xe7\xa8\x8b\xe5\xba\x8f\xe5\xbb\xba\xe8\xae\xae\xe6\x94\xbe\xe5\x9c\xa8\xe5"
    "\x85"
    "\xa8\xe8\x8b\xb1\xe6\x96\x87\xe4\xb8\x94\xe6\x97\xa0\xe7\xa9\xba\xe6\xa0\xbc\xe7\x9b\xae\xe5"
    "\xbd"
    "\x95\xef\xbc\x8c\xe4\xbb\xa5\xe9\x98\xb2\xe6\xad\xa2\xe7\xa8\x8b\xe5\xba\x8f\xe5\x87\xba\xe9"
    "\x94"
    "\x99\xef\xbc\x81\xe7\xa5\x9d\xe5\xa4\xa7\xe5\xae\xb6\xe7\x94\xa8\xe7\x9a\x84\xe6\x84\x89\xe5"
    "\xbf"
    "\xab\xef\xbc\x81\x0d\x0a\x3a\x3a\xe2\x88\xb4\xe2\x98\x85\xe2\x88\xb5\x2a\x2a\xe2\x98\x86\xef"
    "\xbc"
    "\x8e\xe2\x88\xb4\xe2\x98\x85\xe2\x88\xb5\x2a\x2a\xe2\x98\x86\xef\xbc\x8e\x0d\x0a\x20\x20\x20"
    "\xe2"
    "\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xef\xbc\x8e\xe2\x98\x86\xef\xbc\x8e"
    "\xe2"
    "\x88\xb5\xe2\x98\x85\xe2\x88\xb5\xe2\x88\xb4\xe2\x98\x86\xef\xbc\x8e\x0d\x0a\x20\x20\x20\xe2"
    "\x96"
    "\x88\xe7\x94\xb0\xe2\x96\x88\xe7\x94\xb0\xe2\x96\x88\xef\xbc\x8e\x2a\xe2\x98\x86\xef\xbc\x8e"
    "\xe2"
    "\x88\xb4\xe2\x98\x85\xe2\x88\xb5\xef\xbc\x8e\x0d\x0a\x20\x20\x20\xe2\x96\x88\xe7\x94\xb0\xe2"
    "\x96"
    "\x88\xe7\x94\xb0\xe2\x96\x88\xef\xbc\x8e\xe2\x98\x85\xe2\x88\xb5\xe2\x88\xb4\xe2\x98\x86\xef"
    "\xbc"
    "\x8e\xe2\x98\x85\xe2\x88\xb5\xe2\x88\xb4\xef\xbc\x8e\x0d\x0a\x20\x20\x20\xe2\x96\x88\xe7\x94"
    "\xb0"
    "\xe2\x96\x88\xe7\x94\xb0\xe2\x96\x88\xef\xbc\x8e\xe2\x98\x85\xe2\x88\xb5\xe2\x88\xb4\xe2\x98"
    "\x86"
    "\xef\xbc\x8e\xe2\x98\x85\x2e\x2e\x2a\x2a\xef\xbc\x8e\x0d\x0a\x20\x20\x20\xe2\x96\x88\xe7\x94"
    "\xb0"
    "\xe2\x96\x88\xe7\x94\xb0\xe2\x96\x88\xef\xbc\x8e\xe2\x98\x85\xe2\x98\x85\xe2\x88\xb5\xe2\x88"
    "\xb4"
    "\xe2\x98\x86\xef\xbc\x8e\xe2\x98\x85\x2a\xe2\x98\x86\xef\xbc\x8e\x0d\x0a\x20\x20\x20\xe2\x96"
    "\x88"
    "\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xef\xbc\x8e\x0d\x0a\xe2\x97\xa2\xe2\x96\x88"
    "\xe2"
    "\x96\x88\xe2\x96\xa1\xe2\x96\x88\xe2\x96\x88\xe2\x97\xa3\xef\xbc\x8e\x7e\x7e\x7e\x7e\x7e\x2a"
    "\x5e"
    "\x5f\x5e\x2a\x20\x0d\x0a";

}  // namespace

// Each test gets a fresh installation and a fresh window with the about page in front. Clicked
// links go to `opened` instead of a browser, so the tests can compare the addresses that were
// handed on.
class AboutPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempInstallation> installation;
    // Declared after the installation so that it is destroyed before it, the same order as in
    // cleanup().
    std::unique_ptr<Main> window;
    QList<QUrl> opened;

    // Searches inside Frame1 only, so a label of the same name on another page is not taken by
    // mistake. The name must exist, as callers use the result without checking it.
    QLabel* label(const char* name) {
        return window->findChild<QGroupBox*>("Frame1")->findChild<QLabel*>(name);
    }

private slots:
    // Qt Test runs this once, before the first test.
    void initTestCase() { installmessagebox(); }

    // Qt Test runs this before each test and each data row. The two files are written before the
    // window is made, so the window starts with both present and empty.
    void init() {
        installation = std::make_unique<TempInstallation>();
        installation->write("conf/passwd", "");
        installation->write("conf/authz", "");
        opened.clear();
        // The opener holds a pointer to this object and is in place before the window exists, so
        // no click can reach the default one.
        setlinkopener([this](const QUrl& url) { opened.append(url); });
        window = std::make_unique<Main>();
        window->show();
        // Tabs count from 0, so this is the third page. Labels on a page that is not current are
        // hidden, and the click tests need them shown.
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(2);
    }

    // The window goes first, while the folder it works on still exists.
    void cleanup() {
        window.reset();
        installation.reset();
    }

    void thetextisthe11linesbyteforbyte() {
        // The array is read up to its closing zero, which works because the text has no zero byte
        // inside.
        QCOMPARE(label("Label1")->text().toUtf8(), QByteArray(AboutBytes));
        // The empty second line counts as one of the eleven.
        QCOMPARE(label("Label1")->text().count(QStringLiteral("\r\n")), 11);
        QVERIFY(label("Label1")->text().startsWith(QStringLiteral("    ") + QChar(0x5F88)));
        // The space before the last line end is part of the text and easily lost when trailing
        // blanks are trimmed.
        QVERIFY(label("Label1")->text().endsWith(QStringLiteral("*^_^* \r\n")));
        QVERIFY(label("Label1")->wordWrap());
        // The label must show what abouttext() returns, unchanged.
        QCOMPARE(abouttext(), label("Label1")->text());
    }

    void theframeandcaptions() {
        auto* frame = window->findChild<QGroupBox*>("Frame1");
        QCOMPARE(frame->title(), utf8("程序关于"));
        QCOMPARE(label("Label2")->text(), utf8("个人微博："));
        QCOMPARE(label("Label4")->text(), utf8("联系邮箱："));
        // QUrl finds a host only after a scheme and two slashes, so this also requires the label
        // to show a full web address and not a bare name.
        QVERIFY(QUrl(label("Label3")->text()).host().endsWith(QStringLiteral("example.com")));
        QVERIFY(label("Label5")->text().endsWith(QStringLiteral("@example.org")));
        // The label shows the bare address; "mailto:" is added only when it is clicked.
        QVERIFY(!label("Label5")->text().startsWith(QStringLiteral("mailto:")));
    }

    // Gives the test of the same name its rows; it runs once for each label.
    void linklabelsreadaslinks_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Label3") << "Label3";
        QTest::newRow("Label5") << "Label5";
    }
    void linklabelsreadaslinks() {
        QFETCH(QString, name);
        // The temporary byte array lives until the end of this statement, long enough for the
        // lookup.
        QLabel* link = label(name.toLatin1().constData());
        // The colour is compared with the palette's own highlight colour, not a fixed value, so
        // the test holds under any theme that keeps the two apart.
        QCOMPARE(link->palette().color(QPalette::WindowText),
                 link->palette().color(QPalette::Highlight));
        // Without this check a link would pass even if it looked just like the plain label beside
        // it.
        QVERIFY(link->palette().color(QPalette::WindowText) !=
                label("Label2")->palette().color(QPalette::WindowText));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!link->font().underline());
        QCOMPARE(label("Label2")->cursor().shape(), Qt::ArrowCursor);
    }

    // Comparing the whole list also shows that one click opens one address.
    void clickingthewebaddressopensit() {
        QTest::mouseClick(label("Label3"), Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>({QUrl(label("Label3")->text())}));
    }

    void clickingthemailaddressopensmailto() {
        QTest::mouseClick(label("Label5"), Qt::LeftButton);
        // QCOMPARE leaves the test when it fails, so the element below is read only if it exists.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].toString(), QStringLiteral("mailto:") + label("Label5")->text());
        QCOMPARE(opened[0].scheme(), QStringLiteral("mailto"));
    }

    // init() empties the list before each test, so an empty list here means that none of these
    // three clicks opened a link.
    void clickingtheplainlabelsdoesnothing() {
        QTest::mouseClick(label("Label2"), Qt::LeftButton);
        QTest::mouseClick(label("Label4"), Qt::LeftButton);
        QTest::mouseClick(label("Label1"), Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>());
    }
};

// Makes the main function with a QApplication, which widgets need. The moc output is included
// after the class because the class is declared in this source and not in a header.
QTEST_MAIN(AboutPageTest)
#include "aboutpage_test.moc"
