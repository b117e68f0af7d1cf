/*
 * Centres a window by its outer frame, title bar included.
 */
#include "ui/windowplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvane {

void centre(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    // For a top-level widget, move() positions the frame's corner, not the contents'.
    window->move(frame.topLeft());
}

}  // namespace orvane
