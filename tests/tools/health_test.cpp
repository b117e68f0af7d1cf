// Repositories that svnserve serves differently from what the program shows, and their fixes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/installation.h"
#include "support/testsupport.h"
#include "tools/health.h"

namespace orvane {

// The comparison of two vectors and gtest's printer find these functions by argument-dependent
// lookup. It searches orvane but not the unnamed namespace inside it, so they must stay out here.
bool operator==(const RepositoryProblem& a, const RepositoryProblem& b) {
    return a.item == b.item && a.problem == b.problem;
}
// Makes a failed comparison readable, as an item and the number of its problem. The cast is needed
// because a scoped enum has no stream output of its own.
void PrintTo(const RepositoryProblem& problem, std::ostream* out) {
    *out << "(" << problem.item << ", " << static_cast<int>(problem.problem) << ")";
}

namespace {

namespace fs = std::filesystem;
using Problems = std::vector<RepositoryProblem>;

#ifdef _WIN32
// Tells whether ".." simply cancels the folder name before it, even if that folder does not exist.
// It decides the expected result of the detour through a missing folder.
constexpr bool dotdotbytext = true;
#else
constexpr bool dotdotbytext = false;
#endif

// Relative paths start at the folder of the settings file. From backupsys/svnroot/demo/conf the
// four ".." lead to demo, svnroot, backupsys and the installation's root, so the result is the
// shared conf/passwd and conf/authz.
const std::string shipped =
    "[general]\r\nanon-access = none\r\nauth-access = write\r\npassword-db = "
    "../../../../conf/passwd\r\nauthz-db = ../../../../conf/authz\r\nrealm = Orvane\r\n";

// What svnadmin create writes, in short: everything commented out.
const std::string svnadmins =
    "### This file controls the configuration of the svnserve daemon\n[general]\n"
    "# anon-access = read\n# auth-access = write\n# password-db = passwd\n# authz-db = authz\n"
    "[sasl]\n# use-sasl = true\n";

// gtest builds a new fixture for each test, so every test starts with its own folder, no
// repositories and an empty access file. A repository therefore lacks its section until the test
// writes one.
struct HealthTest : ::testing::Test {
    test::TempInstallation installation;
    test::MessageRecorder recorder;

    HealthTest() {
        installation.write("conf/passwd", "[users]\r\nharry = pw\r\n");
        installation.write("conf/authz", "");
        installation.write("conf/svnserve.conf", shipped);
    }
    // A folder that svnserve takes for a repository, with these settings (none: no file).
    void repository(const std::string& name, const std::optional<std::string>& settings) const {
        // The conf folder is made even without settings, so std::nullopt means a missing file and
        // not a missing folder.
        fs::create_directories(installation.path("backupsys/svnroot/" + name + "/conf"));
        // This file is what makes the folder count as a repository. Without it a folder is passed
        // over, and a section of its name is reported as NoFolder.
        installation.write("backupsys/svnroot/" + name + "/format", "5\n");
        if (settings)
            installation.write("backupsys/svnroot/" + name + "/conf/svnserve.conf", *settings);
    }
};

TEST_F(HealthTest, SettingsAsSvnserveReadsThem) {
    // Needed for the cases with absolute paths, which must count as the shared files just as the
    // relative ones do.
    const std::string root = installation.root();
    // What counts is the file a path arrives at, not its spelling.
    // "../../../svnroot/../../conf/authz" climbs from demo/conf to backupsys, enters svnroot,
    // climbs two folders to the root and ends at the shared conf/authz, so nothing is reported.
    const struct {
        const char* what;
        std::optional<std::string> settings;
        // The order matters, because the vectors are compared element by element: OwnSettings
        // stands before AnonymousAccess. A missing settings file gives OwnSettings alone.
        Problems problems;
    } cases[] = {
        {"the shipped template", shipped, {}},
        {"svnadmin's own settings",
         svnadmins,
         {{"demo", Problem::OwnSettings}, {"demo", Problem::AnonymousAccess}}},
        {"no settings file", std::nullopt, {{"demo", Problem::OwnSettings}}},
        {"absolute paths",
         "[general]\nanon-access = none\npassword-db = " + root +
             "/conf/passwd\nauthz-db = " + root + "/conf/authz\n",
         {}},
        {"a detour to the same files",
         "[general]\nanon-access = none\npassword-db = ../../../../conf/../conf/passwd\n"
         "authz-db = ../../../svnroot/../../conf/authz\n",
         {}},
        {"names without case, any separator",
         "[General]\nAnon-Access: none\nPASSWORD-DB=../../../../conf/passwd\n"
         "authz-db\t=\t../../../../conf/authz\n",
         {}},
        {"its own password file",
         "[general]\nanon-access = none\npassword-db = passwd\nauthz-db = ../../../../conf/authz\n",
         {{"demo", Problem::OwnSettings}}},
        {"no access file",
         "[general]\nanon-access = none\npassword-db = ../../../../conf/passwd\n",
         {{"demo", Problem::OwnSettings}}},
        {"an access file by URL",
         "[general]\nanon-access = none\npassword-db = ../../../../conf/passwd\n"
         "authz-db = file://" +
             root + "/conf/authz\n",
         {{"demo", Problem::OwnSettings}}},
        {"anonymous reading by default",
         "[general]\npassword-db = ../../../../conf/passwd\nauthz-db = ../../../../conf/authz\n",
         {{"demo", Problem::AnonymousAccess}}},
        {"anonymous writing",
         "[general]\nanon-access = write\npassword-db = ../../../../conf/passwd\n"
         "authz-db = ../../../../conf/authz\n",
         {{"demo", Problem::AnonymousAccess}}},
        {"only \"read\" and \"write\" grant anything",
         "[general]\nanon-access = None\npassword-db = ../../../../conf/passwd\n"
         "authz-db = ../../../../conf/authz\n",
         {}},
        {"the last value counts",
         "[general]\nanon-access = none\nanon-access = read\npassword-db = "
         "../../../../conf/passwd\nauthz-db = ../../../../conf/authz\n",
         {{"demo", Problem::AnonymousAccess}}},
        {"[DEFAULT] behind [general]",
         "[DEFAULT]\nanon-access = none\n[general]\npassword-db = ../../../../conf/passwd\n"
         "authz-db = ../../../../conf/authz\n",
         {}},
        {"values that name other values",
         "[general]\nbase = ../../../../conf\nanon-access = none\npassword-db = %(base)s/passwd\n"
         "authz-db = %(BASE)s/authz\n",
         {}},
        {"SASL's own accounts",
         shipped + "[sasl]\r\nuse-sasl = Yes\r\n",
         {{"demo", Problem::OwnSettings}}},
        {"SASL switched off", shipped + "[SASL]\r\nuse-sasl = false\r\n", {}},
        {"a groups file of its own",
         shipped + "[general]\r\ngroups-db = groups\r\n",
         {{"demo", Problem::OwnSettings}}},
        {"a line svnserve refuses", shipped + "stray\r\n", {{"demo", Problem::OwnSettings}}},
        // As the system resolves "..": POSIX systems after each folder, which must exist;
        // Windows by the text of the path.
        {"a detour through a missing folder",
         "[general]\nanon-access = none\npassword-db = ../../../../conf/passwd\n"
         "authz-db = ../../missing/../../../conf/authz\n",
         dotdotbytext ? Problems{} : Problems{{"demo", Problem::OwnSettings}}},
    };
    installation.write("conf/authz", "[demo:/]\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the settings of the case before would survive, and the case without a file
        // would test those instead.
        fs::remove_all(installation.path("backupsys/svnroot/demo"));
        repository("demo", c.settings);
        EXPECT_EQ(checkrepositories(), c.problems);
    }
}

// Gamma has both a folder and a section and must not appear. The sections stand unsorted in the
// file, omega before delta, so the expected order has to come from the check itself.
TEST_F(HealthTest, FoldersAndSectionsSortedByItemThenProblem) {
    repository("beta", shipped);
    repository("alpha", svnadmins);
    repository("gamma", shipped);
    fs::create_directories(installation.path("backupsys/svnroot/notarepository"));
    installation.write("backupsys/svnroot/stray.txt", "x");
    // "[beta:/trunk]" is no section for beta's root, so beta still counts as having none. The
    // folder notarepository exists but has no format file, so its section is reported like that of
    // a missing folder.
    installation.write(
        "conf/authz",
        "[gamma:/]\r\n[omega:/]\r\n[delta:/]\r\n[beta:/trunk]\r\n[notarepository:/]\r\n");
    const Problems expected = {
        {"alpha", Problem::NoSection},       {"alpha", Problem::OwnSettings},
        {"alpha", Problem::AnonymousAccess}, {"beta", Problem::NoSection},
        {"delta", Problem::NoFolder},        {"notarepository", Problem::NoFolder},
        {"omega", Problem::NoFolder}};
    EXPECT_EQ(checkrepositories(), expected);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(HealthTest, WithoutAnAccessFileOnlyTheSettingsAreChecked) {
    repository("alpha", svnadmins);
    fs::remove(installation.path("conf/authz"));
    EXPECT_EQ(checkrepositories(),
              (Problems{{"alpha", Problem::OwnSettings}, {"alpha", Problem::AnonymousAccess}}));
}

TEST_F(HealthTest, FixesAddTheSectionAndCopyTheTemplate) {
    repository("alpha", svnadmins);
    // The file ends its lines with LF alone, and the section added below must do the same instead
    // of bringing in CRLF.
    installation.write("conf/authz", "[beta:/]\nharry = r\n");
    EXPECT_TRUE(fixrepository({"alpha", Problem::NoSection}));
    EXPECT_EQ(installation.read("conf/authz"), "[beta:/]\nharry = r\n[alpha:/]\n");
    EXPECT_TRUE(fixrepository({"alpha", Problem::OwnSettings}));
    // The template is copied byte for byte, which cures both settings problems at once: it names
    // the shared files and sets anon-access to none.
    EXPECT_EQ(installation.read("backupsys/svnroot/alpha/conf/svnserve.conf"), shipped);
    // Fixing the same twice changes nothing more.
    EXPECT_TRUE(fixrepository({"alpha", Problem::NoSection}));
    // The copy made for OwnSettings has already removed this problem, yet the fix still reports
    // success. A caller can thus work through a list of problems found earlier without checking
    // again after each fix.
    EXPECT_TRUE(fixrepository({"alpha", Problem::AnonymousAccess}));
    EXPECT_EQ(installation.read("conf/authz"), "[beta:/]\nharry = r\n[alpha:/]\n");
    // Beta has a section but no folder, and fixing alpha must leave that alone.
    EXPECT_EQ(checkrepositories(), (Problems{{"beta", Problem::NoFolder}}));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(HealthTest, ARepositoryWithoutItsConfFolderGetsOne) {
    repository("alpha", std::nullopt);
    // The helper has just made this folder, so it is removed again. The fix then has to create it
    // before it can copy the template.
    fs::remove_all(installation.path("backupsys/svnroot/alpha/conf"));
    installation.write("conf/authz", "[alpha:/]\r\n");
    EXPECT_EQ(checkrepositories(), (Problems{{"alpha", Problem::OwnSettings}}));
    EXPECT_TRUE(fixrepository({"alpha", Problem::OwnSettings}));
    EXPECT_TRUE(checkrepositories().empty());
}

TEST_F(HealthTest, WhatCannotBeFixedIsRefusedAndChangesNothing) {
    repository("alpha", svnadmins);
    installation.write("conf/authz", "[omega:/]\r\n");
    // Omega has a section but no repository, so none of its three problems can be fixed. The other
    // names are not plain folder names: "..", for example, leads out of svnroot, and "alpha/"
    // reaches an existing folder under a name that is not its own.
    const Problems refused = {{"omega", Problem::NoFolder},    {"omega", Problem::NoSection},
                              {"omega", Problem::OwnSettings}, {"", Problem::NoSection},
                              {"..", Problem::OwnSettings},    {"../alpha", Problem::OwnSettings},
                              {"alpha/", Problem::NoSection}};
    for (const auto& problem : refused) {
        SCOPED_TRACE(problem.item);
        EXPECT_FALSE(fixrepository(problem));
    }
    // The return value alone would not show a fix that wrote first and failed later, so both files
    // are compared with what they held before.
    EXPECT_EQ(installation.read("conf/authz"), "[omega:/]\r\n");
    EXPECT_EQ(installation.read("backupsys/svnroot/alpha/conf/svnserve.conf"), svnadmins);
}

// A section goes only into a file that svnserve reads, and only when it leaves one.
TEST_F(HealthTest, NoSectionIsAddedWhereSvnserveWouldRefuseTheFile) {
    repository("alpha", shipped);
    repository("a]b", shipped);
    // No [groups] section defines ghost, and svnserve rejects the whole file for such a reference.
    // Another section would not make it readable, so the fix must leave the file as it is.
    const std::string refused = "[beta:/]\r\n@ghost = r\r\n";
    installation.write("conf/authz", refused);
    EXPECT_FALSE(fixrepository({"alpha", Problem::NoSection}));
    EXPECT_EQ(installation.read("conf/authz"), refused);
    // The file is now valid, so the refusal that follows can only come from the repository's name.
    installation.write("conf/authz", "[alpha:/]\r\n");
    // "[a]b:/]" is read as the section [a], which is no rule.
    EXPECT_FALSE(fixrepository({"a]b", Problem::NoSection}));
    EXPECT_EQ(installation.read("conf/authz"), "[alpha:/]\r\n");
    EXPECT_TRUE(recorder.messages.empty());
}

}  // namespace
}  // namespace orvane
