#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

namespace orvane {

// Watches the password file, the access file and the repository folder for changes made by
// anyone: another copy of the program, an editor, a script. A replace is a rename into the
// folder, which drops the watch on the file, so the folders are watched too and the files are
// watched again after each change. Changes are gathered for a moment and told once. A file's
// change is told only when its bytes really changed: lock files and temporary siblings coming
// and going say nothing. Any change in the repository folder itself is told; what it means is
// for the check of the repositories to find out.
class FileWatch : public QObject {
    Q_OBJECT
public:
    // `busy` holds the news back while it is true (a message box is open, say): they are told
    // once it is false again.
    FileWatch(QObject* parent, std::function<bool()> busy);
    // The repository folder is watched from now on. Watching a folder of thousands of
    // repositories takes the system a while: the start-up does it once the window is painted,
    // just before the repositories are checked.
    void watchrepositories();

signals:
    void fileschanged(bool passwd, bool authz);
    void repositorieschanged();

private:
    // Takes the current state as seen, so that the program's own start-up reads are no news.
    void takestate();
    void noticed();
    void settle();
    void watchall();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::function<bool()> busy_;
    std::string passwdpath_, authzpath_, rootpath_;
    std::size_t passwd_ = 0, authz_ = 0;  // fingerprints of what was last told
    bool rootnoticed_ = false;            // the repository folder changed since last told
    bool rootwatched_ = false;
};

}  // namespace orvane
