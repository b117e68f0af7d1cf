#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "config/fileerror.h"
#include "config/filesystem.h"
#include "config/lockfile.h"

// flock, not fcntl, for the lock itself: an fcntl lock belongs to the whole process and goes as
// soon as any descriptor of the file is closed, while a flock lock belongs to its open file
// alone. A place in the queue is a lock on one byte of an open file (Linux), which also belongs
// to it alone.
namespace orvane::detail {

namespace {

[[noreturn]] void fail(int error) {
    throw FileError(std::strerror(error));
}

// Read and write for the owner (who may always make the file writable), for the group when
// it may write the locked file, and nothing for others: a flock needs only an open descriptor,
// which reading allows.
mode_t lockmodeof(mode_t locked) {
    mode_t mode = S_IRUSR | S_IWUSR;
    if (locked & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
    return mode;
}

// The lock file follows the locked file's owner, group and write permission where this
// process may set them; one that a former version left wider is narrowed on its next use.
// Only root can give a file away, only its owner can change its mode; others leave it.
void matchowner(int fd, const struct stat& locked) {
    struct stat lock;
    if (fstat(fd, &lock) != 0) return;
    if (lock.st_uid != locked.st_uid || lock.st_gid != locked.st_gid) {
        if (fchown(fd, locked.st_uid, locked.st_gid) != 0 && lock.st_gid != locked.st_gid &&
            fchown(fd, static_cast<uid_t>(-1), locked.st_gid) != 0) {
            // The group stays as it is; the mode below still keeps others out.
        }
    }
    const mode_t wanted = lockmodeof(locked.st_mode);
    if ((lock.st_mode & 07777) != wanted) fchmod(fd, wanted);
}

int openorcreate(const std::string& lockpath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = open(lockpath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) fail(errno);
        // Read and write where allowed: flock over NFS and the places in the queue need a
        // descriptor open for writing.
        fd = open(lockpath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == EACCES)
            fd = open(lockpath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) return fd;
        if (errno != ENOENT) fail(errno);
    }
    fail(ENOENT);
}

bool setturn(int fd, short type, int place) {
#ifdef F_OFD_SETLK
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = place;
    range.l_len = 1;
    for (;;) {
        if (fcntl(fd, F_OFD_SETLK, &range) == 0) return true;
        if (errno == EAGAIN || errno == EACCES) return false;
        // A lock file that this process may only read takes its turn without the queue.
        if (errno == EBADF || errno == EINVAL) return true;
        if (errno != EINTR) fail(errno);
    }
#else
    // Without locks of an open file's own, there is no turn: the lock alone decides.
    (void)fd, (void)type, (void)place;
    return true;
#endif
}

}  // namespace

LockFile openlockfile(const std::string& path) {
    const std::string target = resolvelinks(path);
    refuseoddfile(target, false);
    refuseforeignowner(target);
    LockFile file{-1, {}, target + ".lock"};
    const int fd = openorcreate(file.path);
    struct stat info;
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        fail(error);
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        refuseoddfile(file.path);
        fail(EINVAL);  // replaced by a regular file meanwhile: still not the one opened
    }
    // A file that does not exist yet is made owner-only, and so is its lock.
    struct stat locked;
    if (stat(target.c_str(), &locked) == 0) matchowner(fd, locked);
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

bool trygate(std::intptr_t handle, int place) {
    return setturn(static_cast<int>(handle), F_WRLCK, place);
}

void releasegate(std::intptr_t handle, int place) {
    setturn(static_cast<int>(handle), F_UNLCK, place);
}

}  // namespace orvane::detail
