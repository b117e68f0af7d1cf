// A replace is durable only when the new content is synced before the rename and the folder
// after it: without the first a crash can leave an empty file under the old name, without the
// second the old file can come back. This test program takes the place of the system's
// fsync, fdatasync and rename calls (the core is linked into it statically), records which
// file or folder each one touches, and passes them on to the kernel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/authz.h"
#include "config/installation.h"
#include "config/passwd.h"
#include "config/replacewatch.h"
#include "support/testsupport.h"

namespace {

struct Call {
    enum Kind { Sync, Rename } kind;
    dev_t device = 0;  // sync: what was synced
    ino_t inode = 0;
    bool folder = false;
    std::string target;  // rename: the new name
};

std::mutex& callsmutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Call>& calls() {
    static std::vector<Call> list;
    return list;
}

void recordsync(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return;
    std::lock_guard<std::mutex> guard(callsmutex());
    calls().push_back({Call::Sync, info.st_dev, info.st_ino, S_ISDIR(info.st_mode), {}});
}

void recordrename(const char* target) {
    std::lock_guard<std::mutex> guard(callsmutex());
    calls().push_back({Call::Rename, 0, 0, false, target ? target : ""});
}

}  // namespace

extern "C" {

int fsync(int fd) {
    recordsync(fd);
    return static_cast<int>(syscall(SYS_fsync, fd));
}

int fdatasync(int fd) {
    recordsync(fd);
    return static_cast<int>(syscall(SYS_fdatasync, fd));
}

int rename(const char* from, const char* to) {
    recordrename(to);
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

int renameat(int fromdir, const char* from, int todir, const char* to) {
    recordrename(to);
    return static_cast<int>(syscall(SYS_renameat2, fromdir, from, todir, to, 0));
}

int renameat2(int fromdir, const char* from, int todir, const char* to, unsigned int flags) {
    recordrename(to);
    return static_cast<int>(syscall(SYS_renameat2, fromdir, from, todir, to, flags));
}

}  // extern "C"

namespace orvane {
namespace {

struct stat statof(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

// What a replace of `path` did, in order: the file that became `path` was synced before the
// rename onto that name, and the folder after it.
void expectdurable(const std::vector<Call>& seen, const std::string& path,
                   const std::string& folder) {
    const struct stat file = statof(path), dir = statof(folder);
    std::size_t rename = seen.size();
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i].kind == Call::Rename && seen[i].target == path) rename = i;
    ASSERT_LT(rename, seen.size()) << "no rename onto " << path;
    bool filesynced = false, foldersynced = false;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].kind != Call::Sync) continue;
        if (i < rename && !seen[i].folder && seen[i].device == file.st_dev &&
            seen[i].inode == file.st_ino)
            filesynced = true;
        if (i > rename && seen[i].folder && seen[i].device == dir.st_dev &&
            seen[i].inode == dir.st_ino)
            foldersynced = true;
    }
    EXPECT_TRUE(filesynced) << "the new content of " << path << " was not synced before the rename";
    EXPECT_TRUE(foldersynced) << "the folder of " << path << " was not synced after the rename";
}

struct Case {
    const char* what;
    const char* file;  // relative to the installation
    std::function<void()> replace;
};

TEST(ReplaceSync, EveryReplaceSyncsTheNewFileAndThenItsFolder) {
    const Case cases[] = {
        {"rewrite", "conf/passwd", [] { rewrite(PasswdPath, "[users]"); }},
        {"append", "conf/passwd", [] { append(PasswdPath, "carol = pw"); }},
        {"saveuser", "conf/passwd", [] { ASSERT_TRUE(saveuser("alice", "new", "")); }},
        {"saveitemsection", "conf/authz",
         [] { ASSERT_TRUE(saveitemsection("repo", "[repo:/]\r\nalice = rw\r\n")); }},
        {"dropuserrules", "conf/authz", [] { ASSERT_TRUE(dropuserrules("bob")); }},
        {"additemsection", "conf/authz", [] { additemsection("other"); }},
        {"dropitemsection", "conf/authz", [] { ASSERT_TRUE(dropitemsection("repo")); }},
    };
    // Each once as usual and once with the new bytes handed over early, as a large file's are.
    for (const bool early : {false, true})
        for (const auto& each : cases) {
            SCOPED_TRACE(std::string(each.what) + (early ? ", handed over early" : ""));
            std::optional<test::EarlyHandover> handover;
            if (early) handover.emplace();
            test::TempInstallation installation;
            test::MessageRecorder recorder;
            installation.write("conf/passwd", "[users]\r\nalice = pw\r\nbob = pw\r\n");
            installation.write("conf/authz", "[repo:/]\r\nalice = r\r\nbob = rw\r\n");
            {
                std::lock_guard<std::mutex> guard(callsmutex());
                calls().clear();
            }
            each.replace();
            std::vector<Call> seen;
            {
                std::lock_guard<std::mutex> guard(callsmutex());
                seen = calls();
            }
            expectdurable(seen, installation.path(each.file), installation.path("conf"));
        }
}

// The recording itself: a plain fsync of a file and of a folder is seen as such, so that the
// test above cannot pass because nothing is recorded.
TEST(ReplaceSync, TheRecordingSeesFilesAndFolders) {
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\n");
    {
        std::lock_guard<std::mutex> guard(callsmutex());
        calls().clear();
    }
    const int file = open(installation.path("conf/passwd").c_str(), O_RDONLY | O_CLOEXEC);
    const int dir = open(installation.path("conf").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_GE(dir, 0);
    EXPECT_EQ(fsync(file), 0);
    EXPECT_EQ(fdatasync(dir), 0);
    close(file);
    close(dir);
    std::lock_guard<std::mutex> guard(callsmutex());
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_FALSE(calls()[0].folder);
    EXPECT_EQ(calls()[0].inode, statof(installation.path("conf/passwd")).st_ino);
    EXPECT_TRUE(calls()[1].folder);
    EXPECT_EQ(calls()[1].inode, statof(installation.path("conf")).st_ino);
}

}  // namespace
}  // namespace orvane
