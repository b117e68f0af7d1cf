#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "config/fileerror.h"
#include "config/filesystem.h"
#include "config/lockfile.h"

// flock, not fcntl: an fcntl lock belongs to the whole process and goes as soon as any
// descriptor of the file is closed, while a flock lock belongs to its open file alone.
namespace orvane::detail {

namespace {

[[noreturn]] void fail(int error) {
    throw FileError(std::strerror(error));
}

// A new lock file gets the locked file's permissions and owner, so that whoever may change
// that file may take its lock; only reading it is needed for that.
void matchowner(int fd, const std::string& target) {
    struct stat locked;
    if (stat(target.c_str(), &locked) != 0) return;
    fchmod(fd, locked.st_mode & 0666);
    if (fchown(fd, locked.st_uid, locked.st_gid) != 0) {
        // Only root can give a file away; others keep it as theirs.
    }
}

int openorcreate(const std::string& lockpath, const std::string& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = open(lockpath.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            matchowner(fd, target);
            return fd;
        }
        if (errno != EEXIST) fail(errno);
        // Read and write where allowed: flock over NFS needs a descriptor open for writing.
        fd = open(lockpath.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == EACCES) fd = open(lockpath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) return fd;
        if (errno != ENOENT) fail(errno);
    }
    fail(ENOENT);
}

}  // namespace

LockFile openlockfile(const std::string& path) {
    const std::string target = resolvelinks(path);
    LockFile file{-1, {}, target + ".lock"};
    const int fd = openorcreate(file.path, target);
    struct stat info;
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        fail(error);
    }
    file.handle = fd;
    file.identity = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    return file;
}

bool trylock(std::intptr_t handle) {
    for (;;) {
        if (flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EWOULDBLOCK) return false;
        if (errno != EINTR) fail(errno);
    }
}

void closelockfile(std::intptr_t handle) {
    close(static_cast<int>(handle));
}

std::string heldelsewhere() {
    return std::strerror(EWOULDBLOCK);
}

}  // namespace orvane::detail
