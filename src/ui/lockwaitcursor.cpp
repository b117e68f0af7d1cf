#include "ui/lockwaitcursor.h"

#include <QApplication>

#include "config/filelock.h"

namespace orvane {

void lockwaitcursor(bool waiting) {
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void installlockwaitcursor() {
    setlockwaitnotifier(lockwaitcursor);
}

}  // namespace orvane
