#include "ui/filewatch.h"

#include <QFileInfo>
#include <functional>
#include <memory>

#include "config/files.h"
#include "config/installation.h"
#include "ui/localtext.h"

namespace orvane {

namespace {

// How long changes are gathered before they are told: an editor's save or a copy's rename
// comes as several events.
constexpr int SettleMilliseconds = 150;

// The bytes' fingerprint; a file that cannot be read has its own. At start-up it comes from the
// reading the trees were filled from.
std::size_t fingerprint(const std::string& path) {
    try {
        const auto bytes = readshared(path);
        return std::hash<std::string>()(*bytes) ^ (bytes->size() << 1) ^ 1;
    } catch (const FileError&) {
        return 0;
    }
}

}  // namespace

FileWatch::FileWatch(QObject* parent, std::function<bool()> busy)
    : QObject(parent), busy_(std::move(busy)) {
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &FileWatch::settle);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::noticed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        // Only the repository folder's own events are its entries' news: a listing of thousands
        // of repositories to compare with would cost the start-up more than a check costs.
        if (path == localtext(rootpath_)) rootnoticed_ = true;
        noticed();
    });
    takestate();
}

void FileWatch::takestate() {
    passwdpath_ = PasswdPath;
    authzpath_ = AuthzPath;
    rootpath_ = apppath("/backupsys/svnroot");
    passwd_ = fingerprint(passwdpath_);
    authz_ = fingerprint(authzpath_);
    watchall();
}

void FileWatch::watchrepositories() {
    rootwatched_ = true;
    watchall();
}

void FileWatch::watchall() {
    // What is watched already stays; what was replaced, removed or made meanwhile is added.
    QStringList wanted;
    for (const std::string* path : {&passwdpath_, &authzpath_}) {
        const QString file = localtext(*path);
        wanted << file << QFileInfo(file).absolutePath();
    }
    if (rootwatched_) wanted << localtext(rootpath_);
    wanted.removeDuplicates();
    const QStringList watched = watcher_.files() + watcher_.directories();
    for (const QString& path : wanted)
        if (!watched.contains(path) && QFileInfo::exists(path)) watcher_.addPath(path);
}

void FileWatch::noticed() {
    // A steady stream of changes still gets told every moment: the timer is not restarted.
    if (!settle_.isActive()) settle_.start();
}

void FileWatch::settle() {
    watchall();
    if (busy_ && busy_()) {
        settle_.start();
        return;
    }
    // The fingerprints, the trees' refill and the fault report all describe one reading of each
    // file; a message shown on the way ends that, so what follows it reads anew.
    ReadOnce once;
    const std::size_t passwd = fingerprint(passwdpath_);
    const std::size_t authz = fingerprint(authzpath_);
    const bool passwdchanged = passwd != passwd_, authzchanged = authz != authz_;
    const bool rootchanged = rootnoticed_;
    passwd_ = passwd;
    authz_ = authz;
    rootnoticed_ = false;
    if (passwdchanged || authzchanged) emit fileschanged(passwdchanged, authzchanged);
    if (rootchanged) emit repositorieschanged();
}

}  // namespace orvane
