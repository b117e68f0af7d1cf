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

// What one message box showed.
struct SeenBox {
    QString text, title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultbutton;
    bool cursoroverridden;  // some override cursor (the wait cursor's arrow) was up
};

// Answers the modal message boxes that come up while it lives, in order, pressing the given
// buttons (OK, or the box's default, once the list has run out; NoButton presses Esc), and
// records each box. Of several answerers alive, the one made last answers.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {});
    ~BoxAnswerer() override;
    QList<SeenBox> seen;
    QStringList texts() const;

private:
    void poll();
    QTimer timer_;
    QList<QMessageBox::StandardButton> answers_;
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

// What the window tests share around each test: a fresh temporary installation with the
// message boxes installed, an answerer for the boxes that no step expects, so that none
// hangs, and the main window on that installation. A test class derives from it beside
// QObject, calls begin() in init() and compares end() with an empty list in cleanup().
class WindowFixture {
protected:
    void begin();
    // The same with a password file and an access file of these bytes.
    void begin(const std::string& passwd, const std::string& authz);
    // Starts the main window on the installation and shows it.
    Main& startmain();
    // Ends the main window with its dialogs, runs the deletions and removes the installation;
    // the texts of the boxes that no step expected.
    QStringList end();

    // A file of the installation removed; false when it could not be.
    bool removefile(const std::string& relative) const;
    // A folder where the file was: it can be neither read nor replaced.
    bool replacebyfolder(const std::string& relative) const;

    std::unique_ptr<test::TempInstallation> installation;
    std::unique_ptr<BoxAnswerer> stray;
    std::unique_ptr<Main> window;
};

}  // namespace orvane::uitest
