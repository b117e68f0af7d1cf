#include <QApplication>

#include "config/installation.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    orvane::AppPath = QApplication::applicationDirPath().toLocal8Bit().toStdString();
    orvane::installmessagebox();
    orvane::Main window;
    window.show();
    return app.exec();
}
