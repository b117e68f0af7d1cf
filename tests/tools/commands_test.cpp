// The Windows texts of the six tool command lines, character for character.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/installation.h"
#include "tools/commands.h"

namespace orvane {
namespace {

// One expected command line; what only labels it in the failure output.
struct Line {
    const char* what;
    // A function rather than a finished Command, because the table is filled before any test runs
    // and the line must be built after the test has set AppPath.
    std::function<Command()> build;
    const char* expected;
};

// An installation folder with the lines expected for it.
struct Case {
    const char* apppath;
    std::vector<Line> lines;
};

// Raw strings let backslashes and quotes stand just as they appear in the command line. The first
// folder has no space and the second has some, yet the paths are quoted in both. In the service
// line the whole binpath value is one quoted argument, so the quotes around the paths inside it
// are escaped as \", and sc needs the space after "binpath=" and "start=". The net lines and the
// service deletion carry no path, so they are the same for both folders.
const std::vector<Case> cases = {
    {R"(D:\svn)",
     {
         {"create repository", [] { return createrepositoryline("demo"); },
          R"("D:\svn\backupsys\svn\bin\svnadmin.exe" create --fs-type fsfs "D:\svn\backupsys\staging\demo")"},
         {"create repository in a creation's own folder",
          [] { return createrepositoryline("demo", "k3x9q2ab"); },
          R"("D:\svn\backupsys\svn\bin\svnadmin.exe" create --fs-type fsfs "D:\svn\backupsys\staging\k3x9q2ab\demo")"},
         {"remove an attempt's staging folder", [] { return removestagingline("k3x9q2ab"); },
          R"(cmd.exe /c rd /S/Q "D:\svn\backupsys\staging\k3x9q2ab")"},
         {"remove repository", [] { return removerepositoryline("demo"); },
          R"(cmd.exe /c rd /S/Q "D:\svn\backupsys\svnroot\demo")"},
         {"create service", createserviceline,
          R"(sc create orvane_n binpath= "\"D:\svn\backupsys\svn\bin\svnserve.exe\" --service -r \"D:\svn\backupsys\svnroot\"" start= auto)"},
         {"start service", startserviceline, "net start orvane_n"},
         {"stop service", stopserviceline, "net stop orvane_n"},
         {"delete service", deleteserviceline, "sc delete orvane_n"},
     }},
    {R"(C:\Program Files\Orvane svn)",
     {
         {"create repository", [] { return createrepositoryline("Team"); },
          R"("C:\Program Files\Orvane svn\backupsys\svn\bin\svnadmin.exe" create --fs-type fsfs "C:\Program Files\Orvane svn\backupsys\staging\Team")"},
         {"create repository in a creation's own folder",
          [] { return createrepositoryline("Team", "0a1b2c3d"); },
          R"("C:\Program Files\Orvane svn\backupsys\svn\bin\svnadmin.exe" create --fs-type fsfs "C:\Program Files\Orvane svn\backupsys\staging\0a1b2c3d\Team")"},
         {"remove an attempt's staging folder", [] { return removestagingline("0a1b2c3d"); },
          R"(cmd.exe /c rd /S/Q "C:\Program Files\Orvane svn\backupsys\staging\0a1b2c3d")"},
         {"remove repository", [] { return removerepositoryline("Team"); },
          R"(cmd.exe /c rd /S/Q "C:\Program Files\Orvane svn\backupsys\svnroot\Team")"},
         {"create service", createserviceline,
          R"(sc create orvane_n binpath= "\"C:\Program Files\Orvane svn\backupsys\svn\bin\svnserve.exe\" --service -r \"C:\Program Files\Orvane svn\backupsys\svnroot\"" start= auto)"},
         {"start service", startserviceline, "net start orvane_n"},
         {"stop service", stopserviceline, "net stop orvane_n"},
         {"delete service", deleteserviceline, "sc delete orvane_n"},
     }},
};

// AppPath is global, so it is saved and put back for the tests that follow. The checks in the loop
// are EXPECTs, so a mismatch does not return early and skip the restoring line at the end.
TEST(CommandLines, WindowsTextsExactly) {
    const std::string saved = AppPath;
    for (const auto& each : cases) {
        AppPath = each.apppath;
        for (const auto& line : each.lines) {
            SCOPED_TRACE(std::string(each.apppath) + ": " + line.what);
            EXPECT_EQ(line.build().windowstext, line.expected);
        }
    }
    AppPath = saved;
}

// Builds the same line under two folders in turn, so a path remembered from the first call would
// show up in the second. setpaths() is not called in between: changing AppPath alone must be
// enough.
TEST(CommandLines, BuiltFromAppPathAtTheTimeOfTheCall) {
    const std::string saved = AppPath;
    AppPath = R"(E:\one)";
    const Command first = createserviceline();
    AppPath = R"(E:\two)";
    const Command second = createserviceline();
    // Restored before the checks, since both texts are already built.
    AppPath = saved;
    EXPECT_NE(first.windowstext.find(R"(E:\one\backupsys\svnroot)"), std::string::npos);
    EXPECT_NE(second.windowstext.find(R"(E:\two\backupsys\svnroot)"), std::string::npos);
    // Searching for the bare word works because nothing else in the service line contains "one"; a
    // hit could only come from the first folder.
    EXPECT_EQ(second.windowstext.find("one"), std::string::npos);
}

}  // namespace
}  // namespace orvane
