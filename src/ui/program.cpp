#include "ui/program.h"

#include <QApplication>
#include <QMessageBox>
#include <memory>

#include "config/edit.h"
#include "config/installation.h"
#include "ui/lockwaitcursor.h"
#include "ui/mainwindow.h"

namespace orvane {

int runprogram() {
    installlockwaitcursor();
    // The start-up reads each file once, for the listings and the fault report alike.
    auto once = std::make_unique<ReadOnce>();
    std::unique_ptr<Main> window;
    try {
        window = std::make_unique<Main>();
    } catch (const FileError& error) {
        // The system's description, in the system's encoding; the program cannot go on.
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8("错误"),
                        QString::fromLocal8Bit(error.what()), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }
    // The program ends with the main window only when no dialog is left open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(window.get(), &Main::ended, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window->show();
    // A hand edit that svnserve refuses locks everybody out: say so before anything else.
    reportfaults();
    once.reset();
    // Then the repositories that svnserve serves otherwise than the tree shows.
    window->announceitems();
    return QApplication::exec();
}

}  // namespace orvane
