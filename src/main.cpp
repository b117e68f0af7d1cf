/*
 * Creates the QApplication first because applicationDirPath() needs it, then sets AppPath before
 * the remaining steps, and exits with runprogram()'s result.
 */
#include <QApplication>
#include <QDir>

#include "config/installation.h"
#include "ui/messagebox.h"
#include "ui/program.h"
#include "ui/translation.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    orvane::AppPath =
        QDir::toNativeSeparators(QApplication::applicationDirPath()).toLocal8Bit().toStdString();
    orvane::installtranslation();
    orvane::installmessagebox();
    return orvane::runprogram();
}
