// The repository removal line run for real by Windows' command interpreter. Its exit code is
// not looked at here (Wine's rd gives 0 where Windows does not); the folder tells.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "config/installation.h"
#include "support/testsupport.h"
#include "tools/commands.h"
#include "tools/runner.h"

namespace orvane {
namespace {

bool makefolder(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

class RemoveRepository : public ::testing::TestWithParam<const char*> {};

TEST_P(RemoveRepository, TakesEverythingBelowTheFolder) {
    test::TempInstallation installation;
    AppPath = installation.root() + "\\" + GetParam();
    setpaths();
    const std::string root = AppPath + "\\backupsys\\svnroot";
    ASSERT_TRUE(makefolder(AppPath));
    ASSERT_TRUE(makefolder(AppPath + "\\backupsys"));
    ASSERT_TRUE(makefolder(root));
    const std::string demo = root + "\\demo";
    ASSERT_TRUE(makefolder(demo));
    ASSERT_TRUE(makefolder(demo + "\\db"));
    ASSERT_TRUE(makefolder(demo + "\\db\\revs"));
    test::writebytes(demo + "\\format", "5\n");
    test::writebytes(demo + "\\db\\revs\\0", "revision zero\n");
    test::writebytes(demo + "\\db\\readonly", "kept by svn as read-only\n");
    ASSERT_TRUE(SetFileAttributesA((demo + "\\db\\readonly").c_str(), FILE_ATTRIBUTE_READONLY));
    // A neighbour whose name begins with the removed one stays.
    ASSERT_TRUE(makefolder(root + "\\demos"));
    test::writebytes(root + "\\demos\\format", "5\n");

    const Command line = removerepositoryline("demo");
    EXPECT_EQ(line.windowstext, "cmd.exe /c rd /S/Q \"" + demo + "\"");
    runhidden(line);

    EXPECT_FALSE(test::exists(demo));
    EXPECT_TRUE(test::exists(root + "\\demos\\format"));
    EXPECT_TRUE(test::exists(root));
}

INSTANTIATE_TEST_SUITE_P(AppPaths, RemoveRepository,
                         ::testing::Values("Orvane", "Svn Server", "a b  c"));

}  // namespace
}  // namespace orvane
