#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "config/fileerror.h"
#include "config/filesystem.h"
#include "config/paths.h"

namespace orvane {

const char PathSeparator = '/';

namespace detail {

void (*replacehook)(const char* step) = nullptr;

namespace {

[[noreturn]] void fail(int error) {
    throw FileError(std::strerror(error));
}

std::string folderof(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void writeall(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<std::size_t>(wrote);
    }
}

void step(const char* name) {
    if (replacehook) replacehook(name);
}

// A writer killed between creating its temporary sibling and renaming it leaves the sibling
// behind; under the lock none is in use. Other files of the folder are never touched.
void removeleftovers(const std::string& folder, const std::string& target) {
    const std::string name = target.substr(target.find_last_of('/') + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir))
        if (istemporaryof<char>(entry->d_name, name)) unlinkat(dirfd(dir), entry->d_name, 0);
    closedir(dir);
}

}  // namespace

// Follows symbolic links so that the target is replaced and the link stays a link. A link
// whose target does not exist yet resolves to that target, which is then created.
std::string resolvelinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0) fail(errno);
        std::string next(target, static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : folderof(current) + "/" + next;
    }
    fail(ELOOP);
}

void replacecontent(const std::string& path, const std::string& content) {
    const std::string target = resolvelinks(path);
    const std::string folder = folderof(target);

    struct stat old;
    const bool existed = stat(target.c_str(), &old) == 0;
    if (!existed && errno != ENOENT) fail(errno);

    removeleftovers(folder, target);
    std::string temporary = target + std::string(TemporaryMark) + std::string(TemporaryTail, 'X');
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) fail(errno);

    // Steps: write and sync the sibling, give it the old file's mode and owner, rename it
    // over the old file. Any failure before the rename removes the sibling and keeps the old.
    bool open = true;
    try {
        step("created");
        writeall(fd, content);
        step("written");
        if (existed) {
            if (fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
            // Only root can hand the file back to its owner; others keep it as theirs.
            if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) fail(errno);
        }
        if (fsync(fd) != 0) fail(errno);
        step("synced");
        open = false;
        if (close(fd) != 0) fail(errno);
    } catch (...) {
        if (open) close(fd);
        unlink(temporary.c_str());
        throw;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        fail(error);
    }
    // Make the rename itself durable; a folder that cannot be synced changes nothing.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

}  // namespace detail
}  // namespace orvane
