#pragma once

#include <cstdint>
#include <string>

// The platform's half of FileLock; one source file per platform.
namespace orvane::detail {

// The open lock file of the file at `path`: its sibling "<name>.lock" once links are followed,
// created when missing. A file that is replaced by rename cannot carry the lock itself. Only
// those who may change the file may open its lock file (POSIX: the file's owner and group
// when they may write it, never others), so that an account that may only read the file
// cannot hold its lock; a lock file left wider is narrowed. A path that is no regular file
// gets no lock file (FileError).
struct LockFile {
    std::intptr_t handle;
    // The same for every path that leads to this lock file, so two names share one lock.
    std::string identity;
    std::string path;
};
LockFile openlockfile(const std::string& path);  // throws FileError

// Takes the exclusive lock without waiting: false while another process holds it. The lock
// belongs to this handle alone; the system drops it when the handle is closed or the process
// ends. Throws FileError.
bool trylock(std::intptr_t handle);
void closelockfile(std::intptr_t handle);

// Places in the queue for the lock, each another exclusive lock of the same lock file: a copy
// that waits holds one, so that one that has just let go of the lock cannot take it again
// first. Place 1 is next. Without waiting: false while another process holds that place.
// Throws FileError.
inline constexpr int QueuePlaces = 8;
bool trygate(std::intptr_t handle, int place);
void releasegate(std::intptr_t handle, int place);

}  // namespace orvane::detail
