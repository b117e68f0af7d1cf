#include "ui/lockwaitcursor.h"

#include <QApplication>
#include <QThread>

#include "config/filelock.h"

namespace orvane {

namespace {

void oninterfacethread(bool waiting) {
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace

void lockwaitcursor(bool waiting) {
    if (!qApp) return;
    // The cursor belongs to the interface thread; a wait elsewhere shows through its loop.
    if (QThread::currentThread() == qApp->thread())
        oninterfacethread(waiting);
    else
        QMetaObject::invokeMethod(
            qApp, [waiting] { oninterfacethread(waiting); }, Qt::QueuedConnection);
}

void installlockwaitcursor() {
    setlockwaitnotifier(lockwaitcursor);
}

}  // namespace orvane
