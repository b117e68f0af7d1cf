#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/folders.h"

namespace orvane::detail {

namespace {

[[noreturn]] void fail(int error) {
    throw FileError(std::strerror(error));
}

// rename() replaces an empty folder at its target; where the system can refuse that in the
// same step it does, elsewhere a look first has to do.
bool renamenoreplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    struct stat there;
    if (lstat(to, &there) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from, to) == 0;
}

}  // namespace

PathKind pathkind(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return PathKind::Missing;
        fail(errno);
    }
    // A link to a folder counts as something else: nothing is created through it.
    return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
}

void makefolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0) return;
    const int error = errno;
    struct stat info;
    if (error == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
    fail(error);
}

void movefolder(const std::string& from, const std::string& to) {
    if (!renamenoreplace(from.c_str(), to.c_str())) fail(errno);
}

void removeemptyfolder(const std::string& path) {
    rmdir(path.c_str());
}

void removefile(const std::string& path) {
    unlink(path.c_str());
}

std::vector<std::string> subfolders(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode))
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

}  // namespace orvane::detail
