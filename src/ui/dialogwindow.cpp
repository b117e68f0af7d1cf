/*
 * Gives dialogs their shared icon, placement and keys on top of QWidget's own event handling,
 * leaving the save to the subclass's entered().
 */
#include "ui/dialogwindow.h"

#include <QKeyEvent>
#include <QShowEvent>

#include "ui/pictures.h"
#include "ui/windowplace.h"

namespace orvane {

DialogWindow::DialogWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(programicon());
}

void DialogWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising, and must
    // not move the window.
    if (!event->spontaneous()) centre(this);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // The numeric keypad's Enter carries KeypadModifier, which would otherwise fail the
    // no-modifier test.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    // A held key repeats: one save for one press, not one more after each message.
    if (plain && !event->isAutoRepeat() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        entered();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvane
