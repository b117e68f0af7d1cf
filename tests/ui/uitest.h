#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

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
// buttons (OK, or the box's default, once the list has run out), and records each box. Of
// several answerers alive, the one made last answers.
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

}  // namespace orvane::uitest
