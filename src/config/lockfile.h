#pragma once

#include <cstdint>
#include <string>

// The platform's half of FileLock; one source file per platform.
namespace orvane::detail {

// The open lock file of the file at `path`: its sibling "<name>.lock" once links are followed,
// created when missing. A file that is replaced by rename cannot carry the lock itself.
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

// The system's description of a lock that another process holds.
std::string heldelsewhere();

}  // namespace orvane::detail
