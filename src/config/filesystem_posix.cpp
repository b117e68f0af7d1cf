#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "config/acl.h"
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

// Longer than any clock tick of a file system's times (Linux takes them from a coarse clock):
// a file changed within it may change again without a change of its times.
constexpr std::int64_t Tick = 20'000'000;
// Longer than the pause of a program that writes a file in place in a few pieces.
constexpr std::int64_t Quiet = 20'000'000;

std::string folderof(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t now() {
    timespec time{};
    clock_gettime(CLOCK_REALTIME, &time);
    return nanoseconds(time);
}

FileState stateof(const struct stat& info) {
    FileState state;
    state.exists = true;
    state.device = static_cast<std::uint64_t>(info.st_dev);
    state.inode = static_cast<std::uint64_t>(info.st_ino);
    state.size = static_cast<std::uint64_t>(info.st_size);
    state.modified = nanoseconds(info.st_mtim);
    state.changed = nanoseconds(info.st_ctim);
    // Only a change of the bytes moves the modification time; the change time also moves with
    // a new owner or mode, which leave the bytes as they were.
    state.recent = now() - state.modified < Tick;
    return state;
}

std::string kindof(mode_t mode) {
    if (S_ISDIR(mode)) return "文件夹";
    if (S_ISFIFO(mode)) return "命名管道";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "设备";
    if (S_ISSOCK(mode)) return "套接字";
    return "特殊文件";
}

[[noreturn]] void refuseodd(const std::string& path, mode_t mode) {
    throw FileRefused(path + "：这不是普通文件，而是" + kindof(mode) + "，程序不读取也不替换它");
}

[[noreturn]] void refuselarge(const std::string& path, std::uint64_t size) {
    throw FileRefused(path + "：文件太大（" + std::to_string(size) +
                      " 字节），程序只读取不超过 1 GiB 的文件");
}

std::string username(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return std::string(found->pw_name) + "（" + std::to_string(uid) + "）";
    return std::to_string(uid);
}

std::string groupname(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return std::string(found->gr_name) + "（" + std::to_string(gid) + "）";
    return std::to_string(gid);
}

[[noreturn]] void refuseowner(const std::string& target, const struct stat& old, bool owner) {
    const std::string who = username(geteuid()) + "，组 " + groupname(getegid());
    const std::string whose = username(old.st_uid) + "，组 " + groupname(old.st_gid);
    throw FileRefused(target + "：文件属于 " + whose + "，程序以 " + who +
                      " 的身份运行，替换后无法保持文件的" + (owner ? "所有者" : "组") +
                      "，因此没有写入");
}

// The new file must belong to whom the old one did: a password file that changed hands may no
// longer be readable by svnserve's account. Root can always hand it back; an owner can keep
// its group when it is a member. Anyone else is refused before a byte is written.
void keepowner(int fd, const std::string& target, const struct stat& old) {
    struct stat mine;
    if (fstat(fd, &mine) != 0) fail(errno);
    if (mine.st_uid == old.st_uid && mine.st_gid == old.st_gid) return;
    const uid_t owner = mine.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
    if (fchown(fd, owner, old.st_gid) == 0) return;
    if (errno != EPERM) fail(errno);
    refuseowner(target, old, mine.st_uid != old.st_uid);
}

void writeall(int fd, std::string_view content) {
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

// Reads until the end, straight into `content`, which `expected` bytes fit at first; false when
// the file holds more than `limit` bytes.
bool readall(int fd, std::string& content, std::uint64_t expected, std::uint64_t limit) {
    std::size_t got = 0;
    // One byte more than expected, so that the end is seen without growing the memory.
    content.resize(static_cast<std::size_t>(std::min(expected, limit)) + 1);
    for (;;) {
        const ssize_t read = ::read(fd, content.data() + got, content.size() - got);
        if (read < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
        if (got > limit) return false;
        if (got == content.size())
            content.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(std::uint64_t{content.size()} * 2, limit + 1)));
    }
    content.resize(got);
    return true;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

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

// The file to be replaced, in `old`; false when there is none. Anything but a regular file is
// refused.
bool oldfile(const std::string& target, struct stat& old) {
    if (stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) refuseodd(target, old.st_mode);
        return true;
    }
    if (errno != ENOENT) fail(errno);
    return false;
}

// A new temporary sibling of `target`, owner-only, once the leftovers of killed writers are gone;
// its name goes into `temporary`.
int makesibling(const std::string& target, std::string& temporary) {
    removeleftovers(folderof(target), target);
    temporary = target + std::string(TemporaryMark) + std::string(TemporaryTail, 'X');
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) fail(errno);
    return fd;
}

// Whether the file at `target` is still the one that was read. A file written just before it
// was read may still be being written: its writer gets a moment of quiet, and then its times
// and its bytes must be the same as well.
bool unchanged(const std::string& target, const ReadState& read) {
    if (read.state.recent) {
        const std::int64_t quiet = read.state.modified + Quiet - now();
        if (quiet > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(quiet, Quiet)));
    }
    struct stat current;
    if (stat(target.c_str(), &current) != 0) {
        if (errno != ENOENT) fail(errno);
        return !read.state.exists;
    }
    if (!read.state.exists || !stateof(current).same(read.state)) return false;
    if (!read.state.recent) return true;
    FileState again;
    return readcontent(target, false, &again) == read.content && again.same(read.state);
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

void refuseoddfile(const std::string& target, bool folderisodd) {
    struct stat info;
    if (stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return;
    if (folderisodd || !S_ISDIR(info.st_mode)) refuseodd(target, info.st_mode);
}

void refuseforeignowner(const std::string& target) {
    struct stat info;
    if (stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (geteuid() != 0 && geteuid() != info.st_uid) refuseowner(target, info, true);
}

std::string owntext(const std::string& utf8) {
    return utf8;
}

// Opened without waiting, so that a FIFO with no writer or a device cannot hold the program;
// only a regular file is then read.
void readcontent(const std::string& path, std::string& content, bool missingisempty,
                 FileState* state) {
    // The memory keeps its size until the read: bytes that the read writes over need not be
    // cleared first.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        const int error = errno;
        content.clear();
        if (missingisempty && error == ENOENT) {
            if (state) *state = FileState{};
            return;
        }
        // A socket cannot be opened at all: say what it is rather than "no such device".
        refuseoddfile(path);
        fail(error);
    }
    try {
        struct stat info;
        if (fstat(file.get(), &info) != 0) fail(errno);
        if (!S_ISREG(info.st_mode)) refuseodd(path, info.st_mode);
        const auto size = static_cast<std::uint64_t>(info.st_size);
        if (size > MaxFileSize) refuselarge(path, size);
        if (state) {
            *state = stateof(info);
            if (state->recent && writtenbyus(*state)) state->recent = false;
        }
        // A file that grows while it is read is still held to the limit.
        if (!readall(file.get(), content, size, MaxFileSize)) refuselarge(path, MaxFileSize + 1);
    } catch (...) {
        content.clear();
        throw;
    }
}

void HeadStart::begin() {
    target_ = resolvelinks(path_);
    struct stat old;
    existed_ = oldfile(target_, old);
    const int fd = makesibling(target_, temporary_);
    handle_ = fd;
    // Nothing is written before the owner is kept.
    if (existed_) keepowner(fd, target_, old);
}

void HeadStart::write(std::string_view bytes) {
    if (stopped_ || bytes.empty()) return;
    try {
        if (handle_ < 0) begin();
        const int fd = static_cast<int>(handle_);
        writeall(fd, bytes);
        // Only starts the writing out: the sync before the rename still waits for all of it.
        sync_file_range(fd, static_cast<off_t>(written_), static_cast<off_t>(bytes.size()),
                        SYNC_FILE_RANGE_WRITE);
        written_ += bytes.size();
    } catch (const FileError&) {
        drop();
    }
}

void HeadStart::drop() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
        unlink(temporary_.c_str());
    }
    handle_ = -1;
    written_ = 0;
    stopped_ = true;
}

void replacecontent(const std::string& path, const std::string& content, const ReadState* read,
                    HeadStart* started) {
    const std::string target = resolvelinks(path);
    const std::string folder = folderof(target);

    struct stat old;
    const bool existed = oldfile(target, old);

    // A head start is taken over while it is a sibling of this very file. Its owner, mode and
    // ACL are made the old file's below, as a new sibling's would be.
    const bool resumed = started && started->handle_ >= 0 && started->target_ == target &&
                         started->existed_ == existed && started->written_ <= content.size();
    std::string temporary;
    int fd = -1;
    std::size_t done = 0;
    if (resumed) {
        fd = static_cast<int>(started->handle_);
        temporary = std::move(started->temporary_);
        done = started->written_;
        started->handle_ = -1;
        started->drop();
    } else {
        if (started) started->drop();
        fd = makesibling(target, temporary);
    }

    // Steps: give the sibling the old file's owner and group (or give up before writing), write
    // it, give it the old mode and ACL, sync it, check that the old file is still the one that
    // was read, rename. Any failure before the rename removes the sibling and keeps the old.
    bool open = true;
    try {
        if (existed) keepowner(fd, target, old);
        step("created");
        writeall(fd, std::string_view(content).substr(done));
        step("written");
        if (existed) {
            if (fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
            copyacl(target, fd);
        }
        if (fsync(fd) != 0) fail(errno);
        step("synced");
        open = false;
        if (close(fd) != 0) fail(errno);
        step("checked");
        if (read && !unchanged(target, *read))
            throw ChangedMeanwhile(target + "：读取之后，另一个程序修改了这个文件");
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
    struct stat after;
    if (stat(target.c_str(), &after) == 0) rememberwritten(stateof(after));
    // Make the rename itself durable; a folder that cannot be synced changes nothing.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

}  // namespace detail
}  // namespace orvane
