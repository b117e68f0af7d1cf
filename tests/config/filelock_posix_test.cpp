// The lock on POSIX systems: a flock on the sibling lock file, shared by every name of the
// file, that anyone who may read the locked file may take.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "config/filelock.h"
#include "config/installation.h"
#include "config/passwd.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct stat statof(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

// Another program (or another copy) holding the lock file's flock: our lock waits for it
// whichever name of the file it is taken through, and then names the file as it was given.
TEST(FileLockPosix, OtherHoldersFlockIsRespectedThroughEveryName) {
    for (const bool throughlink : {false, true}) {
        SCOPED_TRACE(throughlink ? "through a link" : "by its own name");
        test::TempInstallation installation;
        fs::create_directories(installation.path("real"));
        installation.write("real/passwd", "[users]\r\n");
        fs::create_symlink("../real/passwd", PasswdPath);
        const std::string name = throughlink ? PasswdPath : installation.path("real/passwd");

        const int other = open(installation.path("real/passwd.lock").c_str(),
                               O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(other, 0);
        ASSERT_EQ(flock(other, LOCK_EX), 0);
        const auto start = std::chrono::steady_clock::now();
        try {
            FileLock lock(name);
            ADD_FAILURE() << "took a lock that another holder has";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      name + "：程序的另一个副本正在修改这个文件，请稍后再试");
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, 4s);
        close(other);
        EXPECT_NO_THROW(FileLock lock(name));
        EXPECT_FALSE(test::exists(installation.path("conf/passwd.lock")));
    }
}

// Read and write for whoever may write the locked file, nothing for those who may only read
// it: a flock needs no more than a descriptor open for reading.
TEST(FileLockPosix, LockFileOpensOnlyForThoseWhoMayWriteTheLockedFile) {
    const struct {
        mode_t file, lock;
    } cases[] = {
        {0600, 0600}, {0640, 0600}, {0644, 0600},  {0660, 0660}, {0664, 0660},
        {0666, 0660}, {0755, 0600}, {02640, 0600}, {0620, 0660}, {0400, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.file));
        // A lock file left by an earlier version with the locked file's read bits (or all of
        // them) is narrowed as well.
        for (const mode_t earlier : {mode_t{0}, mode_t{0644}, mode_t{0666}}) {
            test::TempInstallation installation;
            installation.write("conf/passwd", "[users]\r\n");
            if (earlier) {
                installation.write("conf/passwd.lock", "");
                ASSERT_EQ(chmod((PasswdPath + ".lock").c_str(), earlier), 0);
            }
            ASSERT_EQ(chmod(PasswdPath.c_str(), c.file), 0);
            { FileLock lock(PasswdPath); }
            EXPECT_EQ(statof(PasswdPath + ".lock").st_mode & 07777, c.lock) << earlier;
        }
    }
    // A file that does not exist yet is made owner-only, and so is its lock.
    test::TempInstallation installation;
    append(PasswdPath, "[users]");
    EXPECT_EQ(statof(PasswdPath + ".lock").st_mode & 07777, 0600u);
}

TEST(FileLockPosix, NewLockFileTakesTheOwnerWhenRootLocks) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\n");
    ASSERT_EQ(chown(PasswdPath.c_str(), 4321, 4322), 0);
    ASSERT_TRUE(saveuser("alice", "pw", ""));
    EXPECT_EQ(statof(PasswdPath + ".lock").st_uid, 4321u);
    EXPECT_EQ(statof(PasswdPath + ".lock").st_gid, 4322u);
}

}  // namespace
}  // namespace orvane
