#include <QApplication>
#include <QDir>

#include "config/installation.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Qt reports the folder with slashes everywhere; the tools' command lines want Windows'
    // backslashes there.
    orvane::AppPath =
        QDir::toNativeSeparators(QApplication::applicationDirPath()).toLocal8Bit().toStdString();
    orvane::installmessagebox();
    orvane::Main window;
    window.show();
    return app.exec();
}
