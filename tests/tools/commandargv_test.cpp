// The POSIX stand-ins of the repository lines, and where the Subversion tools are taken from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/installation.h"
#include "support/testsupport.h"
#include "tools/commands.h"
#include "tools/doubles.h"
#include "tools/toolpath.h"

namespace orvane {
namespace {

// Compares argv element by element, since each element reaches the program as one argument without
// any shell quoting. The tool's own path depends on the machine, so it is compared with what
// toolpath() gives.
TEST(CommandArguments, RepositoryLinesOnPosix) {
    test::TempInstallation installation;
    const std::string folder = installation.root() + "/backupsys/svnroot/demo";
    const std::string staging = installation.root() + "/backupsys/staging";
    // A repository is made in the staging folder, in a creation's own subfolder or not.
    const std::vector<std::pair<Command, std::string>> creations = {
        {createrepositoryline("demo"), staging + "/demo"},
        {createrepositoryline("demo", "k3x9q2ab"), staging + "/k3x9q2ab/demo"},
    };
    for (const auto& [create, made] : creations) {
        // The size is asserted first because argv[0] and begin() + 1 below are undefined on an
        // empty vector.
        ASSERT_EQ(create.argv.size(), 5u);
        EXPECT_EQ(create.argv[0], toolpath("svnadmin"));
        EXPECT_EQ(std::vector<std::string>(create.argv.begin() + 1, create.argv.end()),
                  (std::vector<std::string>{"create", "--fs-type", "fsfs", made}));
    }
    // The "--" ends the options of rm, so whatever follows is taken as a path.
    EXPECT_EQ(removerepositoryline("demo").argv,
              (std::vector<std::string>{"rm", "-rf", "--", folder}));
    EXPECT_EQ(removestagingline("k3x9q2ab").argv,
              (std::vector<std::string>{"rm", "-rf", "--", staging + "/k3x9q2ab"}));
}

// An empty argv is how a command says that it has nothing to run on POSIX; the Windows text names
// the command that breaks this.
TEST(CommandArguments, ServiceLinesHaveNoPosixStandIn) {
    for (const auto& command :
         {createserviceline(), startserviceline(), stopserviceline(), deleteserviceline()})
        EXPECT_TRUE(command.argv.empty()) << command.windowstext;
}

// Both places hold an executable svnadmin, so only the order of the search decides the result.
// PATH is narrowed to one folder, which keeps a Subversion installed on the machine out of it.
TEST(ToolPath, InstallationsOwnToolComesFirst) {
    test::TempInstallation installation;
    std::filesystem::create_directories(installation.path("backupsys/svn/bin"));
    std::filesystem::create_directories(installation.path("onpath"));
    test::writescript(installation.path("backupsys/svn/bin/svnadmin"), "exit 0\n");
    test::writescript(installation.path("onpath/svnadmin"), "exit 0\n");
    test::ScopedEnvironment path("PATH", installation.path("onpath"));
    EXPECT_EQ(toolpath("svnadmin"), installation.path("backupsys/svn/bin/svnadmin"));
    // The repository line has to go through the same lookup, not just toolpath() called directly.
    EXPECT_EQ(createrepositoryline("x").argv[0], installation.path("backupsys/svn/bin/svnadmin"));
}

TEST(ToolPath, ElseTheFirstExecutableOnPath) {
    test::TempInstallation installation;
    for (const char* folder : {"first", "second", "third"})
        std::filesystem::create_directories(installation.path(folder));
    // writebytes sets no execute permission, so this file has the right name but must be passed
    // over. The second and third folders both hold a runnable script, which shows that the earlier
    // entry wins.
    test::writebytes(installation.path("first/svnserve"), "not executable");
    test::writescript(installation.path("second/svnserve"), "exit 0\n");
    test::writescript(installation.path("third/svnserve"), "exit 0\n");
    // Relative and empty entries are never searched.
    test::ScopedEnvironment path("PATH", "::relative:" + installation.path("first") + ":" +
                                             installation.path("second") + ":" +
                                             installation.path("third"));
    EXPECT_EQ(toolpath("svnserve"), installation.path("second/svnserve"));
}

TEST(ToolPath, NowhereGivesTheInstallationsPathSoThatStartingFails) {
    test::TempInstallation installation;
    // The conf folder exists but is empty in a new installation, so the search has a real folder
    // to look in and still finds nothing. The path expected below names no existing file.
    test::ScopedEnvironment path("PATH", installation.path("conf"));
    EXPECT_EQ(toolpath("svnadmin"), installation.path("backupsys/svn/bin/svnadmin"));
}

}  // namespace
}  // namespace orvane
