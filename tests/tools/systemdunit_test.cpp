// The systemd unit: where it goes, how its command line is quoted, what it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/installation.h"
#include "support/testsupport.h"
#include "tools/doubles.h"
#include "tools/runner.h"
#include "tools/systemdunit.h"

namespace orvane {
namespace {

// Compares the folders, argument lists, quoted paths and unit text made for systemd with the exact
// strings expected. The unit text depends on process-wide state, namely AppPath, PATH and the
// working directory, so the tests set these up before they call unittext(). Only the last test
// hands a unit to systemd's own checker, and it is skipped where that does not run.
TEST(SystemdUnit, FolderForRootAndForUsers) {
    struct Case {
        bool root;
        const char *xdg, *home, *expected;
    };
    // Root's folder ignores both variables. For users the XDG folder counts only when it is an
    // absolute path; unset, empty and relative values all fall back to .config in the home folder.
    const std::vector<Case> cases = {
        {true, "/x/config", "/home/ann", "/etc/systemd/system"},
        {false, "/x/config", "/home/ann", "/x/config/systemd/user"},
        {false, nullptr, "/home/ann", "/home/ann/.config/systemd/user"},
        {false, "", "/home/ann", "/home/ann/.config/systemd/user"},
        {false, "relative/config", "/home/ann", "/home/ann/.config/systemd/user"},
    };
    for (const auto& each : cases) {
        // A null xdg can't be made into a std::string, so it is named "(unset)".
        SCOPED_TRACE(std::string(each.root ? "root " : "user ") +
                     (each.xdg ? each.xdg : "(unset)"));
        EXPECT_EQ(systemd::defaultunitfolder(each.root, each.xdg, each.home), each.expected);
    }
}

TEST(SystemdUnit, FolderAndProgramCanBeOverridden) {
    test::ScopedEnvironment folder("ORVANE_SYSTEMD_UNIT_DIR", "/tmp/units");
    test::ScopedEnvironment program("ORVANE_SYSTEMCTL", "/tmp/fake-systemctl");
    // The override is the whole folder: no "systemd/user" is added to it.
    EXPECT_EQ(systemd::unitfolder(), "/tmp/units");
    EXPECT_EQ(systemd::systemctl(true, {"start", "orvane_n.service"}),
              (std::vector<std::string>{"/tmp/fake-systemctl", "start", "orvane_n.service"}));
}

TEST(SystemdUnit, UsersRunSystemctlForTheirOwnManager) {
    // An empty override counts as none, which leaves the plain name "systemctl".
    test::ScopedEnvironment program("ORVANE_SYSTEMCTL", "");
    EXPECT_EQ(systemd::systemctl(false, {"enable", "orvane_n.service"}),
              (std::vector<std::string>{"systemctl", "--user", "enable", "orvane_n.service"}));
    EXPECT_EQ(systemd::systemctl(true, {"daemon-reload"}),
              (std::vector<std::string>{"systemctl", "daemon-reload"}));
}

// In a command line systemd expands % specifiers and $ variables, so both signs are doubled:
// "/opt/%h" becomes "/opt/%%h" and is not turned into a home folder. Quotes and backslashes get a
// backslash, a line feed becomes \x0a because it would end the line, and UTF-8 bytes pass
// unchanged.
TEST(SystemdUnit, PathsAreQuotedSoSystemdTakesThemLiterally) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/opt/svn", R"("/opt/svn")"},      {"/opt/my svn", R"("/opt/my svn")"},
        {R"(/opt/a"b)", R"("/opt/a\"b")"},  {R"(/opt/a\b)", R"("/opt/a\\b")"},
        {"/opt/100%", R"("/opt/100%%")"},   {"/opt/%h", R"("/opt/%%h")"},
        {"/opt/$HOME", R"("/opt/$$HOME")"}, {"/opt/${A}", R"("/opt/$${A}")"},
        {"/opt/a\nb", R"("/opt/a\x0ab")"},  {"/opt/caf\xc3\xa9", "\"/opt/caf\xc3\xa9\""},
    };
    for (const auto& [path, quoted] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(systemd::quotedforsystemd(path), quoted);
    }
}

TEST(SystemdUnit, RunsTheInstallationsSvnserveOnItsRepositoryRoot) {
    test::TempInstallation installation;
    std::filesystem::create_directories(installation.path("backupsys/svn/bin"));
    // This puts a svnserve in the installation's own folder, the one that ExecStart must name.
    test::writescript(installation.path("backupsys/svn/bin/svnserve"), "exit 0\n");
    const std::string root = installation.root();
    const std::string execstart = "ExecStart=\"" + root +
                                  "/backupsys/svn/bin/svnserve\" --daemon --foreground --root \"" +
                                  root + "/backupsys/svnroot\"\n";
    for (bool asroot : {true, false}) {
        SCOPED_TRACE(asroot);
        const std::string text = systemd::unittext(asroot);
        // The header and the line end are part of the search, so ExecStart must come first in its
        // section and carry no further arguments.
        EXPECT_NE(text.find("\n[Service]\n" + execstart), std::string::npos) << text;
        // The system's manager starts multi-user.target at boot; a user's manager has
        // default.target instead.
        EXPECT_NE(text.find(std::string("\n[Install]\nWantedBy=") +
                            (asroot ? "multi-user" : "default") + ".target\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
}

TEST(SystemdUnit, SvnserveFromPathIsWrittenAbsolute) {
    test::TempInstallation installation;
    std::filesystem::create_directories(installation.path("bin"));
    test::writescript(installation.path("bin/svnserve"), "exit 0\n");
    // The installation has no svnserve of its own here and PATH holds a single folder, so the
    // program can only be found there.
    test::ScopedEnvironment path("PATH", installation.path("bin"));
    EXPECT_NE(
        systemd::unittext(true).find("ExecStart=\"" + installation.path("bin/svnserve") + "\" "),
        std::string::npos);
}

TEST(SystemdUnit, RelativeAppPathBecomesAbsolute) {
    test::TempInstallation installation;
    const auto saved = std::filesystem::current_path();
    // A relative AppPath is resolved against the working directory. It is changed just for the
    // call and put back before the check, so that a failure does not leave later tests in a folder
    // that is going away.
    std::filesystem::current_path(installation.root());
    // The dots must be resolved too: "./here/../here" under the root comes out as the root plus
    // "/here".
    AppPath = "./here/../here";
    const std::string text = systemd::unittext(true);
    std::filesystem::current_path(saved);
    EXPECT_NE(text.find("--root \"" + installation.root() + "/here/backupsys/svnroot\"\n"),
              std::string::npos)
        << text;
}

TEST(SystemdUnit, SystemdAcceptsTheUnitWhateverTheFolderHolds) {
    test::TempInstallation installation;
    const Command analyze{"", {"systemd-analyze", "--version"}};
    // A program that can't be started throws StartFailure, and one that starts but fails returns a
    // nonzero code. Both skip the test.
    try {
        if (runhidden(analyze) != 0) GTEST_SKIP() << "systemd-analyze does not run here";
    } catch (const StartFailure&) {
        GTEST_SKIP() << "no systemd-analyze here";
    }
    // One name holds a space and every character that needs escaping, including a line feed. Only
    // the unit's contents are odd; the unit file itself lies in a plainly named folder.
    AppPath = installation.path("odd \"name\" a\\b 100% $HOME %h\nnext");
    std::filesystem::create_directories(installation.path("units"));
    const std::string unit = installation.path("units/orvane_n.service");
    test::writebytes(unit, systemd::unittext(true));
    // --man=no keeps the result from depending on which manual pages are installed.
    EXPECT_EQ(runhidden({"", {"systemd-analyze", "verify", "--man=no", unit}}), 0)
        << test::readbytes(unit);
}

}  // namespace
}  // namespace orvane
