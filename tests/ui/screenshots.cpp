// Draws the three tabs of the main window and the dialogs into PNG files, on whatever
// platform Qt runs on (offscreen for scripts/screenshot). Usage: orvane_screenshots FOLDER
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <cstdio>

#include "config/installation.h"
#include "support/testsupport.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/nametree.h"

namespace {

bool save(QWidget* window, const QString& folder, const char* name) {
    QCoreApplication::processEvents();
    const QString path = folder + "/" + name + ".png";
    if (window->grab().save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

QWidget* toplevel(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name && window->isVisible()) return window;
    return nullptr;
}

void select(orvane::NameTree* tree, int row) {
    tree->selectnode(row);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    orvane::test::TempInstallation installation;
    installation.write(
        "conf/passwd",
        "[users]\r\nalice = secret1\r\nbob = builder2\r\ncarol = c4rol\r\ndave = d4ve\r\n"
        "erin = erin5\r\nfrank = fr4nk\r\n");
    installation.write(
        "conf/authz",
        "[website:/]\r\nalice = rw\r\nbob = r\r\n\r\n[handbook:/]\r\ncarol = rw\r\n\r\n"
        "[firmware:/]\r\n\r\n[designs:/]\r\nalice = r\r\n[中文文档:/]\r\n");
    orvane::installmessagebox();

    orvane::Main window;
    window.show();
    auto* tabs = window.findChild<QTabWidget*>("SSTab1");
    bool ok = true;
    const char* const tabnames[] = {"main-items", "main-users", "main-about"};
    for (int tab = 0; tab < 3; ++tab) {
        tabs->setCurrentIndex(tab);
        ok = save(&window, folder, tabnames[tab]) && ok;
    }

    tabs->setCurrentIndex(0);
    select(window.findChild<orvane::NameTree*>("TreeView1"), 0);
    window.findChild<QPushButton*>("ItemConfigbtn")->click();
    if (QWidget* dialog = toplevel("ItemConfig")) ok = save(dialog, folder, "itemconfig") && ok;

    window.findChild<QPushButton*>("Additembtn")->click();
    if (QWidget* dialog = toplevel("ItemAdd")) {
        dialog->findChild<QLineEdit*>("Text1")->setText(QStringLiteral("Wiki"));
        ok = save(dialog, folder, "itemadd") && ok;
    }

    tabs->setCurrentIndex(1);
    window.findChild<QPushButton*>("adduser")->click();
    if (QWidget* dialog = toplevel("UserConfig")) ok = save(dialog, folder, "userconfig-add") && ok;
    select(window.findChild<orvane::NameTree*>("TreeView2"), 1);
    window.findChild<QPushButton*>("editUser")->click();
    if (QWidget* dialog = toplevel("UserConfig"))
        ok = save(dialog, folder, "userconfig-edit") && ok;

    // A long list of users, scrolled to its end.
    std::string many = "[users]\r\n";
    for (int i = 0; i < 40; ++i) many += "member" + std::to_string(i) + " = pw\r\n";
    installation.write("conf/passwd", many);
    tabs->setCurrentIndex(0);
    window.findChild<QPushButton*>("ItemConfigbtn")->click();
    if (QWidget* dialog = toplevel("ItemConfig")) {
        QScrollBar* bar = dialog->findChild<QScrollArea*>("VScroll1")->verticalScrollBar();
        bar->setValue(bar->maximum());
        ok = save(dialog, folder, "itemconfig-scrolled") && ok;
    }
    return ok ? 0 : 1;
}
