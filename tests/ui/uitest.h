#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "support/testsupport.h"
#include "ui/mainwindow.h"

namespace orvane {
class NameTree;
}

namespace orvane::uitest {

// The installation's template for a repository's conf/svnserve.conf.
extern const char* const RepositoryTemplate;

// What one message box showed.
struct SeenBox {
    QString text, title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultbutton;
    bool cursoroverridden;          // some override cursor (the wait cursor's arrow) was up
    Qt::CursorShape overrideshape;  // the shape of the topmost one, when there was one
    QStringList buttontexts;        // as the buttons show them, in the box's order
};

// Answers the modal message boxes that come up while it lives, in order, pressing the given
// buttons (OK, or the box's default, once the list has run out; NoButton presses Esc), and
// records each box. Each box is answered by a zero-delay single shot as soon as it is shown,
// so its modal wait lasts one pass of its event loop. Of several answerers alive, the one made
// last answers.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {});
    ~BoxAnswerer() override;
    QList<SeenBox> seen;
    QStringList texts() const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    friend void answerbox(QMessageBox* box);
    void answer(QMessageBox* box);
    QList<QMessageBox::StandardButton> answers_;
};

// The exit code of an event loop that LoopGuard had to end.
constexpr int EndedByGuard = 124;

// Bounds every modal wait and event loop of a test: once `milliseconds` have passed, or at
// once when endall() is called, it closes each modal window and ends each event loop that is
// still running (which then returns EndedByGuard), so that a check that failed inside such a
// wait fails the test instead of holding CI until its timeout.
class LoopGuard : public QObject {
public:
    explicit LoopGuard(int milliseconds = 20000);
    ~LoopGuard() override;
    void endall();
    bool expired() const { return expired_; }  // the deadline passed with a wait still open

private:
    void end();
    void clearquit();
    QTimer deadline_, ender_;
    bool expired_ = false;
    bool exited_ = false;
    int open_ = 0;  // event loops still to be ended
};

// The shown top-level window of that name, or nullptr.
QWidget* shownwindow(const char* name);
// How many top-level windows of that name exist, shown or not.
int windowcount(const char* name);
// Runs the deletions that closed windows have asked for.
void flushdeletes();

QString utf8(const char* text);

// Types each character as a key press with that text, any character, not only ASCII.
void type(QWidget* widget, const QString& text);

// The texts of the tree's nodes, in order.
QStringList nodetexts(const NameTree* tree);

// The repository's checkout address, as text.
QString checkoutaddresstext(const char* item);

// What the window tests share around each test: a fresh temporary installation with the
// message boxes installed, an answerer for the boxes that no step expects, so that none
// hangs, a guard that bounds every wait, and the main window on that installation. A test class
// derives from it beside QObject, calls begin() in init() and compares end() with an empty list in
// cleanup().
class WindowFixture {
protected:
    void begin();
    // The same with a password file and an access file of these bytes.
    void begin(const std::string& passwd, const std::string& authz);
    // Starts the main window on the installation and shows it, once its first reading of the
    // service's state and its first check of the repositories are done.
    Main& startmain();
    // Waits (bounded) until the main window has no reading of the service's state and no check
    // of the repositories outstanding, and has told one check, so that the environment can
    // change without a thread reading it.
    void waitforreadings() const;
    // Ends the main window with its dialogs, runs the deletions and removes the installation;
    // the texts of the boxes that no step expected, and a line when the guard had to end a
    // wait.
    QStringList end();

    // A file of the installation removed; false when it could not be.
    bool removefile(const std::string& relative) const;
    // A folder where the file was: it can be neither read nor replaced.
    bool replacebyfolder(const std::string& relative) const;
    // A folder of the installation, with the folders above it; false when it could not be made.
    bool makefolder(const std::string& relative) const;
    // What svnserve takes for a repository below backupsys/svnroot (its format file) with the
    // installation's template as its settings, so that it serves it as the trees show it.
    void makerepository(const std::string& name) const;

    std::unique_ptr<test::TempInstallation> installation;
    std::unique_ptr<LoopGuard> guard;
    std::unique_ptr<BoxAnswerer> stray;
    std::unique_ptr<Main> window;
};

}  // namespace orvane::uitest
