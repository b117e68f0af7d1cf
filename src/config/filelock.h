#pragma once

#include <functional>
#include <string>

#include "config/fileerror.h"

namespace orvane {

// The program's own words for a file whose lock another copy of the program holds.
inline constexpr const char* LockBusyWords = "程序的另一个副本正在修改这个文件，请稍后再试";

// Another process held the lock of the file at `path` for longer than FileLock waits; what()
// is the program's own words, naming the file.
struct LockBusy : FileError {
    LockBusy(const std::string& what, std::string locked)
        : FileError(what), path(std::move(locked)) {}
    std::string path;
};

// Exclusive lock of one configuration file for a whole read-modify-write, so that two copies of
// the program on one installation never lose each other's changes. The system drops it when
// the process dies. Taking it again in the same process while it is held is allowed and does
// nothing. Throws LockBusy when another process holds it for longer than a few seconds.
// An operation that changes both the password file and the access file takes the password
// file's lock first, then the access file's, so that two such operations never wait for each
// other.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::string key_;
};

// Told true when a lock is found held by another process and the wait for it begins, false
// when that wait ends (taken or given up), so that the windows can show that they wait.
void setlockwaitnotifier(std::function<void(bool waiting)> notifier);

}  // namespace orvane
