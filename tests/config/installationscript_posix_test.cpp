// The installation folder that the build and `cmake --install` lay out: only what is missing is
// made, and only a password file that the script makes itself is given owner-only permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "support/childprocess.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

mode_t modeof(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The build's own step (the installation target) or a reinstall into `folder`.
std::vector<std::string> layout(const char* way, const std::string& folder) {
    if (std::string(way) == "install")
        return {ORVANE_CMAKE, "--install", ORVANE_BUILD_DIR, "--prefix", folder};
    return {ORVANE_CMAKE, "-DDEST=" + folder, "-P", ORVANE_INSTALLATION_SCRIPT};
}

int run(const std::vector<std::string>& command) {
    test::ChildProcess child(command);
    return child.wait(120s).value_or(-1);
}

TEST(InstallationScript, AdministratorsFilesKeepTheirBytesAndModes) {
    for (const char* way : {"script", "install"}) {
        SCOPED_TRACE(way);
        test::TempInstallation installation;
        const struct {
            const char* file;
            const char* bytes;
            mode_t mode;
        } files[] = {
            {"conf/passwd", "[users]\r\nalice = a\r\n", 0640},
            {"conf/authz", "[A:/]\r\nalice = rw\r\n", 0664},
            {"conf/svnserve.conf", "[general]\r\nrealm = Mine\r\n", 0600},
            {"real/passwd", "[users]\r\nbob = b\r\n", 0644},
        };
        fs::create_directories(installation.path("real"));
        for (const auto& f : files) {
            installation.write(f.file, f.bytes);
            ASSERT_EQ(chmod(installation.path(f.file).c_str(), f.mode), 0);
        }
        // A second installation whose password file is a link to the administrator's file.
        fs::create_directories(installation.path("linked/conf"));
        fs::create_symlink("../../real/passwd", installation.path("linked/conf/passwd"));

        ASSERT_EQ(run(layout(way, installation.root())), 0);
        ASSERT_EQ(run(layout(way, installation.path("linked"))), 0);
        for (const auto& f : files) {
            EXPECT_EQ(installation.read(f.file), f.bytes) << f.file;
            EXPECT_EQ(modeof(installation.path(f.file)), f.mode) << f.file;
        }
        EXPECT_TRUE(fs::is_symlink(installation.path("linked/conf/passwd")));
    }
}

TEST(InstallationScript, MissingFilesAreMadeAndANewPasswordFileIsOwnerOnly) {
    for (const char* way : {"script", "install"}) {
        SCOPED_TRACE(way);
        test::TempInstallation installation;
        const std::string fresh = installation.path("fresh");
        ASSERT_EQ(run(layout(way, fresh)), 0);
        EXPECT_EQ(test::readbytes(fresh + "/conf/passwd"), "[users]\r\n");
        EXPECT_EQ(modeof(fresh + "/conf/passwd"), 0600u);
        EXPECT_EQ(test::readbytes(fresh + "/conf/authz"), "");
        EXPECT_EQ(test::readbytes(fresh + "/conf/svnserve.conf"),
                  "[general]\r\nanon-access = none\r\nauth-access = write\r\n"
                  "password-db = ../../../../conf/passwd\r\nauthz-db = ../../../../conf/authz\r\n"
                  "realm = Orvane\r\n");
        EXPECT_TRUE(fs::is_directory(fresh + "/backupsys/svnroot"));

        // Only the missing files of a partial installation are made.
        test::writebytes(fresh + "/conf/authz.keep", "");
        fs::remove(fresh + "/conf/authz");
        ASSERT_EQ(chmod((fresh + "/conf/passwd").c_str(), 0640), 0);
        ASSERT_EQ(run(layout(way, fresh)), 0);
        EXPECT_EQ(modeof(fresh + "/conf/passwd"), 0640u);
        EXPECT_TRUE(test::exists(fresh + "/conf/authz"));
    }
}

}  // namespace
}  // namespace orvane
