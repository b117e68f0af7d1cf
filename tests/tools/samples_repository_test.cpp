// Creating and removing repositories next to access files that others wrote
// (tests/fixtures/existing/SOURCES), with Debian's real svnadmin and rm; the access file is
// compared as a whole with the expected result beside the sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/installation.h"
#include "support/testsupport.h"
#include "tools/repository.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

std::string sample(const std::string& name) {
    return test::fixture("existing/" + name);
}

struct Change {
    const char* what;
    const char* authz;  // sample in conf/authz
    const char* name;
    const char* after;  // expected access file; nullptr: unchanged, byte for byte
};

void prepare(const test::TempInstallation& installation, const char* authz) {
    installation.write("conf/authz", sample(authz));
    installation.write("conf/passwd", sample("svnadmin.passwd"));
    installation.write("conf/svnserve.conf", "[general]\r\nanon-access = none\r\n");
}

// The header is appended in the file's own style (LF when its first line ends with a lone LF,
// CR LF otherwise), on a line of its own; blank lines stay, as an append rebuilds nothing.
TEST(ExistingFiles, CreateitemAppendsAHeaderOnlyWhenThereIsNone) {
    const Change cases[] = {
        {"LF template", "svnadmin.authz", "calc", "svnadmin.authz.createitem-calc"},
        {"CR LF template", "cocos2d-x.authz", "calc", "cocos2d-x.authz.createitem-calc"},
        // The last line has no line end: it gets one in the file's style (LF), before the header.
        {"after a last line without line end", "zhouyouth.authz", "blog",
         "zhouyouth.authz.createitem-blog"},
        // Path sections of calc are no header of calc.
        {"next to path sections of the same name", "svnbook-bug142.authz", "calc",
         "svnbook-bug142.authz.createitem-calc"},
        {"next to path sections, LF", "authz-test-global1.authz", "greek",
         "authz-test-global1.authz.createitem-greek"},
        {"byte-order mark and CR LF", "tutorial-notepad.authz", "calc",
         "tutorial-notepad.authz.createitem-calc"},
        // The section is there already, written before the folder existed: no second one.
        {"header already there", "openwebframe.authz", "openwebframe", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        prepare(installation, c.authz);
        EXPECT_TRUE(createitem(c.name, [] { return true; }));
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"创建库成功！"});
        EXPECT_TRUE(test::exists(installation.path("backupsys/svnroot/") + c.name + "/format"));
        EXPECT_EQ(installation.read("conf/authz"), sample(c.after ? c.after : c.authz));
    }
}

// The repository's [name:/] section and every [name:/path] section go, each up to the next
// section header, comments included; the rest is rebuilt without its blank lines.
TEST(ExistingFiles, DeleteitemRemovesEverySectionOfTheRepository) {
    const Change cases[] = {
        // The template's commented examples that follow the header belong to the section.
        {"section with comments to the end", "openwebframe.authz", "openwebframe",
         "openwebframe.authz.deleteitem-openwebframe"},
        // Names with digits, listed from the file, may be removed.
        {"name with a digit", "authz-test-inherit.authz", "project1",
         "authz-test-inherit.authz.deleteitem-project1"},
        {"name with a digit, CR LF", "authz-test-inherit-crlf.authz", "project1",
         "authz-test-inherit-crlf.authz.deleteitem-project1"},
        {"between other repositories", "tutorial.authz", "proj1",
         "tutorial.authz.deleteitem-proj1"},
        {"last section, byte-order mark", "tutorial-notepad.authz", "TrainingRepos",
         "tutorial-notepad.authz.deleteitem-TrainingRepos"},
        // Only path sections: all of them go, and nothing is left.
        {"path sections only", "svnbook-bug142.authz", "calc",
         "svnbook-bug142.authz.deleteitem-calc"},
        {"two path sections among others", "authz-test-global1.authz", "repo",
         "authz-test-global1.authz.deleteitem-repo"},
        {"one path section", "svnauthz-tests.authz", "comedy",
         "svnauthz-tests.authz.deleteitem-comedy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        prepare(installation, c.authz);
        const std::string folder = installation.path("backupsys/svnroot/") + c.name;
        fs::create_directories(folder + "/conf");
        deleteitem(c.name, [] { return true; });
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"库已经被移除！"});
        EXPECT_FALSE(test::exists(folder));
        EXPECT_EQ(installation.read("conf/authz"), sample(c.after));
    }
}

}  // namespace
}  // namespace orvane
