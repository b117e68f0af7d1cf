// What a rewrite keeps and what the program refuses on POSIX systems: files that are no regular
// files, files too large to hold, files of other accounts, ACLs, lock files that a reading
// account could hold, and a file that another program writes in place while the program saves.
// Other accounts are numeric IDs taken with setpriv, which needs no entry in /etc/passwd.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "config/authz.h"
#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"
#include "config/versions.h"
#include "support/childprocess.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string Child = ORVANE_LOCKCHILD;

struct stat statof(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The output of a command, and whether it ended with 0.
std::optional<std::string> output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"),
                                               pclose);
    if (!pipe) return std::nullopt;
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) text.append(buffer, got);
    if (pclose(pipe.release()) != 0) return std::nullopt;
    return text;
}

std::string acl(const std::string& path) {
    return output("getfacl --absolute-names --omit-header '" + path + "'").value_or("(none)");
}

// --- Odd files -----------------------------------------------------------------------------

struct OddFile {
    const char* what;
    const char* kind;  // as the message names it
    void (*make)(const std::string& path);
};

const OddFile OddFiles[] = {
    {"FIFO without a writer", "命名管道",
     [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    {"link to /dev/zero", "设备",
     [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
    {"link to /dev/null", "设备",
     [](const std::string& path) { fs::create_symlink("/dev/null", path); }},
    {"folder", "文件夹", [](const std::string& path) { fs::create_directory(path); }},
    {"socket", "套接字",
     [](const std::string& path) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(path.size(), sizeof address.sun_path);
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
     }},
};

// Every reading and every edit refuses such a file at once, names it and says what it is;
// nothing is created beside a device, and the odd file stays as it was.
TEST(KeepPosix, OddFilesAreRefusedAtOnce) {
    for (const auto& odd : OddFiles) {
        for (const char* file : {"conf/passwd", "conf/authz"}) {
            SCOPED_TRACE(std::string(odd.what) + " as " + file);
            test::TempInstallation installation;
            installation.write("conf/passwd", "[users]\r\nalice = a\r\n");
            installation.write("conf/authz", "[proj:/]\r\nalice = rw\r\n");
            const std::string path = installation.path(file);
            fs::remove(path);
            odd.make(path);
            const std::string reason =
                std::string("：这不是普通文件，而是") + odd.kind + "，程序不读取也不替换它";
            const std::string target =
                fs::is_symlink(path) ? fs::read_symlink(path).string() : path;

            const auto start = Clock::now();
            try {
                std::string(file) == "conf/passwd" ? listusers() : listitems();
                ADD_FAILURE() << "read an odd file";
            } catch (const FileError& error) {
                EXPECT_EQ(std::string(error.what()), path + reason);
            }
            test::MessageRecorder recorder;
            EXPECT_FALSE(std::string(file) == "conf/passwd" ? saveuser("bob", "b", "")
                                                            : dropitemsection("proj"));
            EXPECT_THROW(rewrite(path, "x"), FileError);
            EXPECT_THROW(append(path, "x"), FileError);
            EXPECT_LT(Clock::now() - start, 2s);
            if (!recorder.messages.empty()) {
                EXPECT_EQ(recorder.messages[0].filebytes, target + reason);
            }
            // Nothing beside a device or a FIFO; a folder may have a lock file of its own.
            if (std::string(odd.kind) != "文件夹") {
                EXPECT_FALSE(test::exists(target + ".lock"));
            }
            EXPECT_EQ(statof(path).st_mode & S_IFMT,
                      statof(installation.path(file)).st_mode & S_IFMT);
            EXPECT_FALSE(fs::is_regular_file(path));
        }
    }
}

// A file beyond 1 GiB is no configuration file: refused from its size, before any of it is read
// (the sparse file takes no room on the disk, and reading it would take seconds and 1 GiB).
TEST(KeepPosix, FileOverOneGibibyteIsRefusedBeforeReading) {
    for (const auto size : {detail::MaxFileSize + 1, detail::MaxFileSize * 4}) {
        SCOPED_TRACE(size);
        test::TempInstallation installation;
        installation.write("conf/authz", "[proj:/]\r\n");
        ASSERT_EQ(truncate(AuthzPath.c_str(), static_cast<off_t>(size)), 0);
        const auto start = Clock::now();
        try {
            listitems();
            ADD_FAILURE() << "read a file of " << size << " bytes";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), AuthzPath + "：文件太大（" + std::to_string(size) +
                                                     " 字节），程序只读取不超过 1 GiB 的文件");
        }
        EXPECT_FALSE(saveitemsection("proj", "[proj:/]\r\nalice = rw"));
        EXPECT_LT(Clock::now() - start, 2s);
        EXPECT_EQ(statof(AuthzPath).st_size, static_cast<off_t>(size));
    }
    // 1 GiB itself is still a file the program reads.
    test::TempInstallation installation;
    installation.write("conf/authz", "");
    ASSERT_EQ(truncate(AuthzPath.c_str(), static_cast<off_t>(detail::MaxFileSize)), 0);
    EXPECT_EQ(detail::readcontent(AuthzPath, false).size(), detail::MaxFileSize);
}

// --- Owner, group, ACL, as root and as other accounts ---------------------------------------

constexpr unsigned Alice = 42001, Bob = 42002, Reader = 42003, Named = 42005;
constexpr unsigned Svn = 43000, Staff = 43001;

// lockchild saveuser as the account uid with primary group gid and the given groups.
struct AsAccount {
    int exitcode;
    std::string shown;
};
AsAccount saveas(const test::TempInstallation& installation, unsigned uid, unsigned gid,
                 const std::string& groups, const std::string& name) {
    // A copy of the helper inside the installation, which other accounts can reach wherever
    // the build folder is.
    const std::string helper = installation.path("lockchild");
    if (!test::exists(helper)) {
        fs::copy_file(Child, helper);
        fs::permissions(helper, fs::perms(0755));
    }
    const std::string report = installation.path("conf/report-" + name);
    test::ChildProcess child({"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                              "--regid=" + std::to_string(gid),
                              groups.empty() ? "--clear-groups" : "--groups=" + groups, helper,
                              "saveuser", installation.root(), name, report});
    const auto code = child.wait(30s);
    return {code.value_or(-1), test::exists(report) ? test::readbytes(report) : ""};
}

// An installation that other accounts can reach: its folders open to all, conf/ writable by
// all (not sticky, so that anyone may rename over the files), the files as the case sets them.
void opentoothers(const test::TempInstallation& installation) {
    ASSERT_EQ(chmod(installation.root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(installation.path("conf").c_str(), 0777), 0);
}

bool root() {
    return geteuid() == 0;
}

TEST(KeepPosix, OwnerGroupModeAndAclKeptByWhoeverMayKeepThem) {
    if (!root()) GTEST_SKIP() << "needs root to make files of other accounts";
    const struct {
        const char* what;
        unsigned uid, gid;  // who saves
        const char* groups;
    } cases[] = {
        {"root", 0, 0, nullptr},
        {"the owner, a member of the file's group", Alice, Alice, "43000"},
        {"the owner, whose primary group is the file's", Alice, Svn, ""},
    };
    for (const auto& c : cases) {
        for (const bool withacl : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (withacl ? ", with an ACL" : ""));
            test::TempInstallation installation;
            opentoothers(installation);
            installation.write("conf/passwd", "[users]\r\nbob = b\r\n");
            ASSERT_EQ(chown(PasswdPath.c_str(), Alice, Svn), 0);
            ASSERT_EQ(chmod(PasswdPath.c_str(), 0640), 0);
            if (withacl) {
                ASSERT_TRUE(output("setfacl -m u:" + std::to_string(Named) + ":r,g:" +
                                   std::to_string(Staff) + ":rw,m::r '" + PasswdPath + "'"));
            }
            const std::string before = acl(PasswdPath);
            const mode_t mode = statof(PasswdPath).st_mode & 07777;

            if (c.groups) {
                const auto result = saveas(installation, c.uid, c.gid, c.groups, "carol");
                EXPECT_EQ(result.exitcode, 0) << result.shown;
            } else {
                EXPECT_TRUE(saveuser("carol", "pw", ""));
            }
            EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\nbob = b\r\ncarol = pw\r\n\r\n");
            EXPECT_EQ(statof(PasswdPath).st_uid, Alice);
            EXPECT_EQ(statof(PasswdPath).st_gid, Svn);
            EXPECT_EQ(statof(PasswdPath).st_mode & 07777, mode);
            EXPECT_EQ(acl(PasswdPath), before);
            if (withacl) {
                EXPECT_NE(before.find("user:" + std::to_string(Named) + ":r--"), std::string::npos);
            }
        }
    }
}

// An account that cannot give the new file the old owner or group writes nothing and says whose
// the file is and as whom the program runs.
TEST(KeepPosix, ASaveThatCannotKeepOwnerOrGroupWritesNothingAndSaysWhy) {
    if (!root()) GTEST_SKIP() << "needs root to make files of other accounts";
    const struct {
        const char* what;
        unsigned uid, gid;
        const char* groups;
        const char* lost;  // what could not be kept
    } cases[] = {
        {"another member of the group, who may write the file", Bob, Bob, "43000", "所有者"},
        {"the owner, not a member of the file's group", Alice, Alice, "43001", "组"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        opentoothers(installation);
        const std::string original = "[users]\r\nbob = b\r\n";
        installation.write("conf/passwd", original);
        ASSERT_EQ(chown(PasswdPath.c_str(), Alice, Svn), 0);
        ASSERT_EQ(chmod(PasswdPath.c_str(), 0660), 0);
        const ino_t inode = statof(PasswdPath).st_ino;

        const auto result = saveas(installation, c.uid, c.gid, c.groups, "carol");
        EXPECT_EQ(result.exitcode, 1);
        EXPECT_EQ(result.shown, "发生错误:\r\n" + PasswdPath + "：文件属于 " +
                                    std::to_string(Alice) + "，组 " + std::to_string(Svn) +
                                    "，程序以 " + std::to_string(c.uid) + "，组 " +
                                    std::to_string(c.gid) + " 的身份运行，替换后无法保持文件的" +
                                    c.lost + "，因此没有写入");
        EXPECT_EQ(installation.read("conf/passwd"), original);
        EXPECT_EQ(statof(PasswdPath).st_ino, inode);
        EXPECT_EQ(statof(PasswdPath).st_uid, Alice);
        EXPECT_EQ(statof(PasswdPath).st_gid, Svn);
        EXPECT_EQ(test::temporariesof(installation.path("conf"), "passwd"), 0);
        // Nor did it leave a lock file that the owner could not open: the owner saves next.
        if (test::exists(PasswdPath + ".lock")) {
            EXPECT_EQ(statof(PasswdPath + ".lock").st_uid, Alice);
        }
        const auto owner = saveas(installation, Alice, Svn, "", "dave");
        EXPECT_EQ(owner.exitcode, 0) << owner.shown;
        EXPECT_EQ(installation.read("conf/passwd"), original + "dave = pw\r\n\r\n");
    }
}

// Whoever may only read the password file cannot open its lock file, so cannot hold it; the
// program's saves go on meanwhile. The lock file belongs to the locked file's owner and group.
TEST(KeepPosix, AnAccountThatMayOnlyReadCannotHoldTheLock) {
    if (!root()) GTEST_SKIP() << "needs root to make files of other accounts";
    for (const mode_t mode : {0644, 0640, 0664}) {
        SCOPED_TRACE(mode);
        test::TempInstallation installation;
        opentoothers(installation);
        installation.write("conf/passwd", "[users]\r\n");
        ASSERT_EQ(chown(PasswdPath.c_str(), Alice, Svn), 0);
        ASSERT_EQ(chmod(PasswdPath.c_str(), mode), 0);
        // An earlier version left a lock file that anybody could open.
        installation.write("conf/passwd.lock", "");
        ASSERT_EQ(chmod((PasswdPath + ".lock").c_str(), 0644), 0);
        EXPECT_TRUE(saveuser("carol", "pw", ""));
        EXPECT_EQ(statof(PasswdPath + ".lock").st_uid, Alice);
        EXPECT_EQ(statof(PasswdPath + ".lock").st_gid, Svn);

        // A reader in the file's group, and one outside it.
        for (const char* groups : {"43000", ""}) {
            if ((mode & S_IWGRP) && *groups) continue;  // that group may write the file
            const std::string flock =
                "setpriv --reuid=" + std::to_string(Reader) + " --regid=" + std::to_string(Reader) +
                " " +
                (*groups ? std::string("--groups=") + groups : std::string("--clear-groups")) +
                " flock -n '" + PasswdPath + ".lock' sleep 20";
            const auto start = Clock::now();
            EXPECT_FALSE(output(flock)) << "a reader holds the lock";
            EXPECT_LT(Clock::now() - start, 10s);
            EXPECT_TRUE(test::readbytes(PasswdPath).size() > 0);
        }
        EXPECT_TRUE(saveuser("dave", "pw", ""));
    }
}

// --- Another program writes the file meanwhile ---------------------------------------------

// What the program renamed into place: the temporary file as it was just before the check that
// precedes the rename, the last one of a save that succeeded.
std::string lastchecked;
std::string checkedfolder, checkedname;

void recordchecked(const char* step) {
    if (std::string(step) != "checked") return;
    for (const auto& entry : fs::directory_iterator(checkedfolder))
        if (detail::istemporaryof<char>(entry.path().filename().string(), checkedname))
            lastchecked = test::readbytes(entry.path().string());
}

// Another program changes the file after the program read it and before the rename: the edit
// is made again on what that program wrote, and both changes are in the file.
TEST(KeepPosix, AnEditOverAFileChangedMeanwhileIsMadeAgainOnTheNewContent) {
    test::TempInstallation installation;
    installation.write("conf/authz", "[proj:/]\r\nalice = rw\r\n");
    static int changes;
    changes = 0;
    detail::replacehook = [](const char* step) {
        if (std::string(step) != "checked" || changes++ > 0) return;
        // Same size, so that only the times and the bytes can tell.
        test::writebytes(AuthzPath, "[proj:/]\r\nalice = r \r\n");
    };
    EXPECT_TRUE(saveitemsection("site", "[site:/]\r\nbob = rw"));
    detail::replacehook = nullptr;
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(installation.read("conf/authz"),
              "[proj:/]\r\nalice = r \r\n\r\n[site:/]\r\nbob = rw\r\n");
}

// A program that keeps changing the file wins: after a few attempts the edit is given up,
// with a message, and that program's content stays.
TEST(KeepPosix, AnEditGivesUpWhileAnotherProgramKeepsChangingTheFile) {
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\n");
    static int changes;
    changes = 0;
    detail::replacehook = [](const char* step) {
        if (std::string(step) != "checked") return;
        test::writebytes(PasswdPath, "[users]\r\nx" + std::to_string(changes++) + " = y\r\n");
    };
    test::MessageRecorder recorder;
    EXPECT_FALSE(saveuser("carol", "pw", ""));
    detail::replacehook = nullptr;
    EXPECT_GE(changes, 3);
    EXPECT_EQ(installation.read("conf/passwd"),
              "[users]\r\nx" + std::to_string(changes - 1) + " = y\r\n");
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].filebytes,
              PasswdPath + "：另一个程序正在修改这个文件，请稍后再试");
}

// An editor rewrites the access file in place, over and over, while the program saves: what
// the program renames into place is always a complete version of the editor's with the edit,
// never an edit of a half-written file.
TEST(KeepPosix, AnEditorWritingInPlaceNeverHasItsHalfWrittenFileSaved) {
    test::TempInstallation installation;
    installation.write("conf/authz", test::editorversion(0));
    const std::string marker = installation.path("editing");
    test::ChildProcess editor({Child, "editor", AuthzPath, marker});
    ASSERT_TRUE(test::waitforfile(marker, 30s));
    checkedfolder = installation.path("conf");
    checkedname = "authz";
    detail::replacehook = recordchecked;
    test::MessageRecorder recorder;
    constexpr int Saves = 100;
    int saved = 0, half = 0;
    for (int i = 0; i < Saves; ++i) {
        lastchecked.clear();
        const std::string section = "[S" + std::to_string(i) + ":/]\r\nalice = rw";
        if (!saveitemsection("S" + std::to_string(i), section)) continue;
        ++saved;
        // A complete version, then only sections of this test, the last one this save's.
        unsigned version = 0;
        const bool complete = std::sscanf(lastchecked.c_str(),
                                          "[editor:/]\r\n# line 0 of version %u", &version) == 1 &&
                              lastchecked.compare(0, test::editorversion(version).size(),
                                                  test::editorversion(version)) == 0;
        const std::string rest =
            complete ? lastchecked.substr(test::editorversion(version).size()) : lastchecked;
        const std::string tail = section + "\r\n";
        if (!complete || rest.find("# ") != std::string::npos || rest.size() < tail.size() ||
            rest.compare(rest.size() - tail.size(), tail.size(), tail) != 0) {
            ++half;
            ADD_FAILURE() << "saved an edit of a half-written file: ..."
                          << rest.substr(rest.size() > 300 ? rest.size() - 300 : 0);
        }
        if (half > 3) break;
    }
    detail::replacehook = nullptr;
    editor.kill();
    std::cout << saved << " of " << Saves << " saves went through\n";
    EXPECT_GT(saved, 0);
    EXPECT_EQ(half, 0);
}

}  // namespace
}  // namespace orvane
