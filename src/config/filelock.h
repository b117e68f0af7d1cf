#pragma once

#include <functional>
#include <string>

namespace orvane {

// Exclusive lock of one configuration file for a whole read-modify-write, so that two copies of
// the program on one installation never lose each other's changes. The system drops it when
// the process dies. Taking it again in the same process while it is held is allowed and does
// nothing. Throws FileError when another process holds it for longer than a few seconds.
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
