// What a replacement keeps on POSIX systems: mode, owner, links; and where it cannot write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/installation.h"
#include "config/passwd.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Drives the store's writers, from replacecontent() up to saveuser(), against real files and then
// checks content and metadata together. PasswdPath and AuthzPath are shared, assignable globals,
// so a test creates its TempInstallation before it touches them. statof() asks lstat, so a path
// that is a link describes the link itself and not what it points to.
struct stat statof(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Not even root may create files there.
TEST(ReplacePosix, PathUnderProcFailsAndNothingChanges) {
    const std::string version = test::readbytes("/proc/version");
    EXPECT_THROW(rewrite("/proc/version", "x"), FileError);
    EXPECT_THROW(append("/proc/version", "x"), FileError);
    EXPECT_THROW(rewrite("/proc/orvane-missing", "x"), FileError);
    EXPECT_EQ(test::readbytes("/proc/version"), version);

    test::TempInstallation installation;
    test::MessageRecorder recorder;
    PasswdPath = "/proc/version";
    // saveuser() does not let the FileError out: it returns false and reports one message, with
    // the detail in filebytes apart from the text.
    EXPECT_FALSE(saveuser("alice", "pw", ""));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "发生错误:\r\n");
    EXPECT_FALSE(recorder.messages[0].filebytes.empty());
    EXPECT_EQ(recorder.messages[0].title, "错误");
}

// The bytes of a head start are in the sibling before the replacement is asked for, and the
// sibling they are in is what becomes the file.
TEST(ReplacePosix, AHeadStartWritesTheSiblingThatBecomesTheFile) {
    test::TempInstallation installation;
    installation.write("conf/authz", "old\r\n");
    FileLock lock(AuthzPath);
    detail::HeadStart start(AuthzPath);
    start.write("[a:/]\r\n");
    start.write("alice = rw\r\n");
    // 7 bytes for the section line and 12 for the rule, each counting its CR LF.
    EXPECT_EQ(start.written(), 19u);
    std::string sibling;
    for (const auto& entry : fs::directory_iterator(installation.path("conf")))
        if (entry.path().filename().string().rfind("authz.orvane-tmp-", 0) == 0)
            sibling = entry.path().string();
    ASSERT_FALSE(sibling.empty());
    EXPECT_EQ(test::readbytes(sibling), "[a:/]\r\nalice = rw\r\n");
    // A rename keeps the inode, so finding this number under AuthzPath afterwards proves that the
    // sibling was moved there and not copied into another new file.
    const ino_t inode = statof(sibling).st_ino;
    detail::replacecontent(AuthzPath, "[a:/]\r\nalice = rw\r\nbob = r\r\n", nullptr, &start);
    EXPECT_EQ(installation.read("conf/authz"), "[a:/]\r\nalice = rw\r\nbob = r\r\n");
    EXPECT_EQ(statof(AuthzPath).st_ino, inode);
    EXPECT_FALSE(fs::exists(sibling));
}

TEST(ReplacePosix, PermissionBitsKept) {
    for (const mode_t mode : {0600, 0640, 0644, 0604, 0660, 0755, 02640}) {
        SCOPED_TRACE(std::to_string(mode));
        test::TempInstallation installation;
        installation.write("conf/passwd", "[users]\r\n");
        ASSERT_EQ(chmod(PasswdPath.c_str(), mode), 0);
        ASSERT_TRUE(saveuser("alice", "pw", ""));
        // The mask drops the file type but keeps the setgid bit, which 02640 is there to test.
        EXPECT_EQ(statof(PasswdPath).st_mode & 07777, mode);
        EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\nalice = pw\r\n\r\n");
    }
}

TEST(ReplacePosix, NewFileIsOwnerOnly) {
    test::TempInstallation installation;
    // conf/passwd does not exist yet, so append() creates it and has no earlier mode to carry
    // over.
    append(PasswdPath, "[users]");
    EXPECT_EQ(statof(PasswdPath).st_mode & 07777, 0600u);
}

TEST(ReplacePosix, OwnerKeptWhenRootRewrites) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\n");
    // The numbers need no account behind them, and they differ so that a swapped user and group
    // would show.
    ASSERT_EQ(chown(PasswdPath.c_str(), 4321, 4322), 0);
    ASSERT_TRUE(saveuser("alice", "pw", ""));
    EXPECT_EQ(statof(PasswdPath).st_uid, 4321u);
    EXPECT_EQ(statof(PasswdPath).st_gid, 4322u);
}

TEST(ReplacePosix, LinkTargetReplacedAndLinkKept) {
    const struct {
        const char* what;
        // Empty stands for the absolute path of real/passwd, which is known only once the
        // installation exists.
        std::string link;  // what conf/passwd points to
    } cases[] = {
        {"relative link", "../real/passwd"},
        {"absolute link", ""},
        {"link to a link", "passwd.link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        fs::create_directories(installation.path("real"));
        installation.write("real/passwd", "[users]\r\nbob = b\r\n");
        if (std::string(c.what) == "link to a link") {
            // Relative targets resolve from the folder of the link, so the chain runs conf/passwd,
            // conf/passwd.link, real/passwd.
            fs::create_symlink("../real/passwd", installation.path("conf/passwd.link"));
        }
        fs::create_symlink(c.link.empty() ? installation.path("real/passwd") : c.link, PasswdPath);

        ASSERT_TRUE(saveuser("alice", "pw", ""));
        EXPECT_TRUE(fs::is_symlink(PasswdPath));
        EXPECT_EQ(fs::read_symlink(PasswdPath).string(),
                  c.link.empty() ? installation.path("real/passwd") : c.link);
        EXPECT_EQ(installation.read("real/passwd"), "[users]\r\nbob = b\r\nalice = pw\r\n\r\n");
        // No temporary file left beside the link or the target; the lock is the target's.
        EXPECT_EQ(std::distance(fs::directory_iterator(installation.path("real")),
                                fs::directory_iterator()),
                  2);
        // With the lock beside the target, a writer that comes through the link and one that opens
        // real/passwd directly meet at the same lock.
        EXPECT_TRUE(test::exists(installation.path("real/passwd.lock")));
        EXPECT_FALSE(test::exists(installation.path("conf/passwd.lock")));
    }
}

TEST(ReplacePosix, DanglingLinkTargetIsCreated) {
    test::TempInstallation installation;
    // The target resolves to conf/authz.real, which does not exist; append() has to create it
    // there and not put a plain file in the link's place.
    fs::create_symlink("authz.real", AuthzPath);
    append(AuthzPath, "[a:/]");
    EXPECT_TRUE(fs::is_symlink(AuthzPath));
    EXPECT_EQ(installation.read("conf/authz.real"), "[a:/]\r\n");
}

}  // namespace
}  // namespace orvane
