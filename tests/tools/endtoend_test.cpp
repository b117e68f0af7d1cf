// The whole way with the real server: repositories, users and rules made by the program's own
// routines, served by the very command line that the service unit runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/authz.h"
#include "config/installation.h"
#include "config/passwd.h"
#include "support/svnserver.h"
#include "support/testsupport.h"
#include "tools/doubles.h"
#include "tools/repository.h"
#include "tools/service.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::runsvn;

// The words of a unit's command line, the way systemd reads them: double quotes group, \\, \"
// and \xNN are escapes inside them, "%%" is "%" and "$$" is "$".
std::vector<std::string> commandwords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    // Takes one character at i into the word. A doubled "%" or "$" moves i twice but adds a single
    // character, so "100%%" gives "100%". A lone one throws, because systemd would expand it and
    // the server would get other text than the test sees.
    const auto literal = [&](std::string& word) {
        const char c = line[i];
        if ((c == '%' || c == '$') && i + 1 < line.size() && line[i + 1] == c)
            ++i;
        else if (c == '%' || c == '$')
            throw std::runtime_error("unescaped " + std::string(1, c));
        word += c;
        ++i;
    };
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        // Backslash escapes are decoded between quotes alone. An unquoted word runs to the next
        // space and keeps a backslash as it stands.
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"';) {
                // This has to be tested before the general backslash case, which would turn "\x0a"
                // into "x0a". The two hex digits become one byte, here 10, a line feed, and i
                // skips all four characters.
                if (line[i] == '\\' && line[i + 1] == 'x') {
                    word += char(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                    i += 4;
                } else if (line[i] == '\\') {
                    word += line[i + 1];
                    i += 2;
                } else {
                    literal(word);
                }
            }
            if (i == line.size()) throw std::runtime_error("unterminated quote");
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ') literal(word);
        }
        // The push does not depend on the length, so a pair of quotes with nothing between them
        // still counts as an argument.
        words.push_back(word);
    }
    return words;
}

TEST(CommandWords, ReadsWhatTheBindingWrites) {
    EXPECT_EQ(commandwords(R"("/a b/svnserve" --root "/x\"y\\z 100%% $$HOME\x0a")"),
              (std::vector<std::string>{"/a b/svnserve", "--root", "/x\"y\\z 100% $HOME\n"}));
}

// Returns the words of the first line that starts with "ExecStart=", which is ten characters long.
// The "=" keeps keys such as ExecStartPre from matching. A unit without such a line throws, so the
// test stops before it starts a server.
std::vector<std::string> execstart(const std::string& unit) {
    std::istringstream lines(unit);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("ExecStart=", 0) == 0) return commandwords(line.substr(10));
    throw std::runtime_error("no ExecStart in the unit");
}

// One user's expected outcome at one repository: read is whether listing succeeds, write whether a
// commit does.
struct Grant {
    const char *user, *password, *repository;
    bool read, write;
};

TEST(EndToEnd, ServiceCommandServesExactlyTheGrantedAccess) {
    test::TempInstallation temporary;
    // Spaces, "%" and "$" in the folder: the unit's quoting has to carry them through.
    AppPath = temporary.path("my svn 100% $HOME");
    // The paths follow from AppPath, so this comes after its assignment and before AuthzPath and
    // PasswdPath are first used.
    setpaths();
    fs::create_directories(AppPath + "/conf");
    fs::create_directories(AppPath + "/backupsys/svnroot");
    test::writebytes(AuthzPath, "");
    test::writebytes(PasswdPath, test::readbytes(ORVANE_TEMPLATE_DIR "/passwd"));
    test::writebytes(AppPath + "/conf/svnserve.conf",
                     test::readbytes(ORVANE_TEMPLATE_DIR "/svnserve.conf"));
    test::MessageRecorder recorder;

    const auto readnode = [] { return true; };
    ASSERT_TRUE(createitem("alpha", readnode));
    ASSERT_TRUE(createitem("beta", readnode));
    ASSERT_TRUE(saveuser("alice", "alicepw", ""));
    ASSERT_TRUE(saveuser("bob", "bobpw", ""));
    ASSERT_TRUE(saveuser("carol", "carolpw", ""));
    // Carol has no line in alpha and alice none in beta. These gaps are the cases where even
    // listing must fail with a correct password.
    ASSERT_TRUE(saveitemsection("alpha", "[alpha:/]\r\nalice = rw\r\nbob = r\r\n"));
    ASSERT_TRUE(saveitemsection("beta", "[beta:/]\r\nbob = rw\r\ncarol = r\r\n"));

    // The unit as the systemd binding writes it, with systemctl stood in for.
    test::writescript(temporary.path("systemctl"), "exit 0\n");
    // Both variables must be set before installservice runs, so that the unit lands in the
    // temporary folder and the script answers for systemctl with exit code 0.
    test::ScopedEnvironment units("ORVANE_SYSTEMD_UNIT_DIR", temporary.path("units"));
    test::ScopedEnvironment systemctl("ORVANE_SYSTEMCTL", temporary.path("systemctl"));
    installservice();
    // Two repositories and one service give three messages, so saving the users and the sections
    // has reported nothing.
    ASSERT_EQ(recorder.texts(),
              (std::vector<std::string>{"创建库成功！", "创建库成功！", "服务安装成功！"}));
    const auto command = execstart(test::readbytes(temporary.path("units/orvane_n.service")));
    // The root is the last argument. Finding it unchanged after unquoting shows that the spaces,
    // "%" and "$" survived the trip through the unit.
    ASSERT_EQ(command.back(), AppPath + "/backupsys/svnroot");

    test::SvnServer server(command);
    // All six pairs of three users and two repositories are listed, so a right granted too widely
    // fails the test just as a missing one does.
    const std::vector<Grant> grants = {
        {"alice", "alicepw", "alpha", true, true},   {"bob", "bobpw", "alpha", true, false},
        {"carol", "carolpw", "alpha", false, false}, {"alice", "alicepw", "beta", false, false},
        {"bob", "bobpw", "beta", true, true},        {"carol", "carolpw", "beta", true, false},
    };
    for (const auto& grant : grants) {
        SCOPED_TRACE(std::string(grant.user) + " on " + grant.repository);
        const std::string url = server.url(grant.repository);
        const auto read = runsvn({"ls", url}, grant.user, grant.password);
        EXPECT_EQ(read.exitcode == 0, grant.read) << read.output;
        // Each user makes a folder of his own name, so no commit can fail merely because another
        // user's folder is already there.
        const auto write =
            runsvn({"mkdir", "-m", "by " + std::string(grant.user), url + "/" + grant.user},
                   grant.user, grant.password);
        EXPECT_EQ(write.exitcode == 0, grant.write) << write.output;
        const auto wrongpassword = runsvn({"ls", url}, grant.user, "wrong");
        EXPECT_NE(wrongpassword.exitcode, 0) << wrongpassword.output;
    }
    for (const char* repository : {"alpha", "beta"}) {
        SCOPED_TRACE(std::string("anonymous on ") + repository);
        const auto anonymous = runsvn({"ls", server.url(repository)});
        EXPECT_NE(anonymous.exitcode, 0) << anonymous.output;
    }
    // What the writers made is there for the readers.
    const auto listing = runsvn({"ls", server.url("beta")}, "carol", "carolpw");
    // Bob alone may write to beta, so a single entry also shows that the refused commits of alice
    // and carol left nothing behind.
    EXPECT_EQ(listing.output, "bob/\n");

    // The server keeps running during the removal. Bob could write to beta until now, so his
    // failure below comes from the removal, and his access to alpha shows that the server still
    // answers.
    deleteitem("beta", readnode);
    EXPECT_EQ(recorder.texts().back(), "库已经被移除！");
    const auto gone = runsvn({"ls", server.url("beta")}, "bob", "bobpw");
    EXPECT_NE(gone.exitcode, 0) << gone.output;
    const auto kept = runsvn({"ls", server.url("alpha")}, "bob", "bobpw");
    EXPECT_EQ(kept.exitcode, 0) << kept.output;
}

}  // namespace
}  // namespace orvane
