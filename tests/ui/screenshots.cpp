// Draws the three tabs of the main window, the dialogs and a deletion question into PNG files,
// on whatever platform Qt runs on (offscreen for scripts/screenshot). Everything they show is
// made through the windows themselves, as an administrator would: the users with the user
// dialog, the repositories with the creation dialog and the real svnadmin, the rules with the
// access dialog; a group rule is written by hand, as an administrator would, so that the access
// dialog shows what svnserve actually grants. Usage: orvane_screenshots FOLDER
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "config/installation.h"
#include "config/messages.h"
#include "platform.h"
#include "support/testsupport.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/nametree.h"
#include "ui/translation.h"
#include "ui/userrows.h"
#include "uitest.h"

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

void click(QWidget* window, const char* button) {
    window->findChild<QPushButton*>(button)->click();
}

// The row of `name` in the tree, or -1.
int row(orvane::NameTree* tree, const char* name) {
    for (int i = 0; i < tree->nodecount(); ++i)
        if (tree->nodetext(i) == QLatin1String(name)) return i;
    return -1;
}

// What the administrator does with the windows; false when a window did not do it.
struct Administrator {
    orvane::Main& window;

    bool adduser(const char* name, const char* password) {
        click(&window, "adduser");
        QWidget* dialog = toplevel("UserConfig");
        if (!dialog) return false;
        dialog->findChild<QLineEdit*>("UserName")->insert(QLatin1String(name));
        dialog->findChild<QLineEdit*>("PassWord")->insert(QLatin1String(password));
        click(dialog, "save");
        return row(users(), name) >= 0;
    }

    bool additem(const char* name) {
        click(&window, "Additembtn");
        QWidget* dialog = toplevel("ItemAdd");
        if (!dialog) return false;
        dialog->findChild<QLineEdit*>("Text1")->insert(QLatin1String(name));
        click(dialog, "Command1");
        return row(items(), name) >= 0;
    }

    // Ticks "read" or "write" for the rows of the given users.
    bool grant(const char* item, const std::vector<std::pair<int, const char*>>& ticks) {
        items()->selectnode(row(items(), item));
        click(&window, "ItemConfigbtn");
        QWidget* dialog = toplevel("ItemConfig");
        if (!dialog) return false;
        QAbstractItemModel* rows = dialog->findChild<QAbstractItemView*>("UserRows")->model();
        for (const auto& [user, column] : ticks)
            rows->setData(
                rows->index(user, QByteArray(column) == "read" ? orvane::UserRows::ReadColumn
                                                               : orvane::UserRows::WriteColumn),
                Qt::Checked, Qt::CheckStateRole);
        click(dialog, "Command1");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !toplevel("ItemConfig");
    }

    orvane::NameTree* items() { return window.findChild<orvane::NameTree*>("TreeView1"); }
    orvane::NameTree* users() { return window.findChild<orvane::NameTree*>("TreeView2"); }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    // A fresh installation as the build lays it out.
    orvane::test::TempInstallation installation;
    orvane::uitest::providetools(installation);
    installation.write("conf/passwd", "[users]\r\n");
    installation.write("conf/authz", "");
    installation.write("conf/svnserve.conf", orvane::uitest::RepositoryTemplate);
    orvane::installtranslation();
    // The windows' messages while the administrator works are taken as read.
    orvane::setmessagehandler([](const orvane::Message&) {});

    bool ok = true;
    {
        orvane::Main window;
        window.show();
        Administrator admin{window};
        for (const auto& [name, password] :
             std::vector<std::pair<const char*, const char*>>{{"alice", "secret1"},
                                                              {"bob", "builder2"},
                                                              {"carol", "c4rol"},
                                                              {"dave", "d4ve"},
                                                              {"erin", "erin5"},
                                                              {"frank", "fr4nk"}})
            ok = admin.adduser(name, password) && ok;
        for (const char* name : {"website", "handbook", "firmware", "designs"})
            ok = admin.additem(name) && ok;
        // A group, written into the access file by hand; the dialog keeps its rule.
        std::string authz = installation.read("conf/authz");
        const std::string website = "[website:/]\r\n";
        const auto at = authz.find(website);
        ok = at != std::string::npos && ok;
        if (at != std::string::npos) authz.insert(at + website.size(), "@dev = rw\r\n");
        installation.write("conf/authz", "[groups]\r\ndev = bob, carol\r\n" + authz);
        // Rows follow the password file: alice 0, bob 1, carol 2.
        ok = admin.grant("website", {{0, "write"}, {1, "read"}}) && ok;
        ok = admin.grant("handbook", {{2, "write"}}) && ok;
        ok = admin.grant("designs", {{0, "read"}}) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "the windows did not make the sample installation\n");
        return 1;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    orvane::installmessagebox();

    // The program started again on what the windows made, as the administrator sees it next.
    orvane::Main window;
    window.show();
    // The service's state comes from a thread of its own; it is part of the picture.
    if (auto* state = window.findChild<QLabel*>("ServiceState")) {
        QElapsedTimer clock;
        clock.start();
        while (state->text().isEmpty() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    auto* tabs = window.findChild<QTabWidget*>("SSTab1");
    Administrator admin{window};
    const char* const tabnames[] = {"main-items", "main-users", "main-about"};
    for (int tab = 0; tab < 3; ++tab) {
        tabs->setCurrentIndex(tab);
        ok = save(&window, folder, tabnames[tab]) && ok;
    }

    tabs->setCurrentIndex(0);
    admin.items()->selectnode(row(admin.items(), "website"));
    click(&window, "ItemConfigbtn");
    if (QWidget* dialog = toplevel("ItemConfig")) ok = save(dialog, folder, "itemconfig") && ok;

    click(&window, "Additembtn");
    if (QWidget* dialog = toplevel("ItemAdd")) {
        dialog->findChild<QLineEdit*>("Text1")->insert(QStringLiteral("Wiki"));
        ok = save(dialog, folder, "itemadd") && ok;
    }

    tabs->setCurrentIndex(1);
    click(&window, "adduser");
    if (QWidget* dialog = toplevel("UserConfig")) ok = save(dialog, folder, "userconfig-add") && ok;
    admin.users()->selectnode(1);
    click(&window, "editUser");
    if (QWidget* dialog = toplevel("UserConfig"))
        ok = save(dialog, folder, "userconfig-edit") && ok;

    // The deletion question for the selected user, drawn while it waits, then answered No.
    bool asked = false;
    QTimer::singleShot(0, &window, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = save(box, folder, "confirm-deluser");
            box->button(QMessageBox::No)->click();
        }
    });
    click(&window, "deluser");
    ok = asked && ok;

    // A long list of users, added with the dialog like the others, scrolled to its end.
    orvane::setmessagehandler([](const orvane::Message&) {});
    for (int i = 0; i < 40; ++i) {
        const std::string name =
            "member" + std::string(1, char('a' + i % 26)) + std::string(1, char('a' + i / 26));
        ok = admin.adduser(name.c_str(), "pw") && ok;
    }
    orvane::installmessagebox();
    tabs->setCurrentIndex(0);
    admin.items()->selectnode(row(admin.items(), "website"));
    click(&window, "ItemConfigbtn");
    if (QWidget* dialog = toplevel("ItemConfig")) {
        QScrollBar* bar = dialog->findChild<QAbstractItemView*>("UserRows")->verticalScrollBar();
        bar->setValue(bar->maximum());
        ok = save(dialog, folder, "itemconfig-scrolled") && ok;
    }
    return ok ? 0 : 1;
}
