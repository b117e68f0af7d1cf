// Edits of existing installations that once made svnserve refuse its access file, deny a user
// or hand one user's account to another, checked with the real svnserve and svn client on
// 127.0.0.1: after each edit the users can still do what their rules say, and no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "config/authz.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"
#include "support/svnserver.h"
#include "support/testsupport.h"
#include "tools/repository.h"

namespace orvane {
namespace {

using test::runsvn;

bool reads(const std::string& url, const std::string& user, const std::string& password) {
    return runsvn({"ls", url}, user, password).exitcode == 0;
}

// A commit: a new folder made on the server.
bool commits(const std::string& url, const std::string& user, const std::string& password) {
    return runsvn({"mkdir", "-m", "by " + user, url}, user, password).exitcode == 0;
}

bool readnode() {
    return true;
}

// An installation with the shipped settings template and the two files as given.
void prepare(const test::TempInstallation& installation, const std::string& passwd,
             const std::string& authz) {
    installation.write("conf/svnserve.conf", test::readbytes(ORVANE_TEMPLATE_DIR "/svnserve.conf"));
    installation.write("conf/passwd", passwd);
    installation.write("conf/authz", authz);
}

// A repository served with those settings, its section left to the test's access file.
void repository(const test::TempInstallation& installation, const std::string& name) {
    test::createrepository(installation.path("backupsys/svnroot/" + name));
    copytemplate(name);
}

std::string root(const test::TempInstallation& installation) {
    return installation.path("backupsys/svnroot");
}

// The group admin keeps its definition and its other member when user admin goes.
TEST(LockOut, DeletingAUserNamedLikeHisGroupLeavesTheGroupWorking) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    prepare(installation, "[users]\r\nadmin = adminpw\r\nbob = bobpw\r\n",
            "[groups]\r\nadmin = admin, bob\r\n[A:/]\r\n@admin = rw\r\n");
    repository(installation, "A");
    test::SvnServer server(root(installation));
    ASSERT_TRUE(commits(server.url("A/before"), "bob", "bobpw"));

    ASSERT_TRUE(saveuser("admin", "placeholder", "Yes"));

    EXPECT_TRUE(commits(server.url("A/after"), "bob", "bobpw"));
    EXPECT_FALSE(reads(server.url("A"), "admin", "adminpw"));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.texts().front();
}

// A section that is already there (the folder was made or removed by hand, or the file has
// lines the old reading missed) gets no second copy, which svnserve would refuse outright.
TEST(LockOut, CreatingARepositoryWhoseSectionExistsKeepsTheFileServable) {
    const struct {
        const char *what, *authz, *name;
    } cases[] = {
        {"LF file", "[/]\n* = r\n[B:/]\nharry = rw\n", "B"},
        {"byte-order mark", "\xEF\xBB\xBF[B:/]\r\nharry = rw\r\n", "B"},
        {"section before its folder", "[gamma:/]\r\nharry = rw\r\n", "gamma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        prepare(installation, "[users]\r\nharry = harrypw\r\n", c.authz);

        EXPECT_TRUE(createitem(c.name, readnode));
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"创建库成功！"});
        EXPECT_EQ(listitems(), std::vector<std::string>{c.name});

        test::SvnServer server(root(installation));
        const std::string url = server.url(c.name);
        EXPECT_TRUE(reads(url, "harry", "harrypw"));
        EXPECT_TRUE(commits(url + "/trunk", "harry", "harrypw"));
    }
}

// The user options of [users] as svnserve reads them: names compared without regard to case.
int usersnamed(std::string_view content, const std::string& name) {
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    const auto trim = [](std::string_view text) {
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos) return std::string();
        return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    };
    int count = 0;
    bool inusers = false;
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = content.size();
        const auto line = content.substr(start, end - start);
        start = end + (content.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '#') continue;
        if (line[0] == '[') {
            inusers = lower(trim(line.substr(1, line.find(']') - 1))) == "users";
            continue;
        }
        const auto separator = line.find_first_of("=:");
        if (inusers && separator != std::string_view::npos &&
            lower(trim(line.substr(0, separator))) == lower(name))
            ++count;
    }
    return count;
}

// svnserve takes Bob and bob for one account: saving Bob changes that account's password and
// leaves a single line for it, so bob logs in with the new password and with no other.
TEST(LockOut, SavingACaseVariantOfAUserChangesThatUsersPassword) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    prepare(installation, "[users]\r\nbob = one\r\n", "[A:/]\r\nbob = rw\r\n");
    repository(installation, "A");
    test::SvnServer server(root(installation));
    ASSERT_TRUE(commits(server.url("A/before"), "bob", "one"));

    ASSERT_TRUE(saveuser("Bob", "two", ""));

    EXPECT_EQ(usersnamed(installation.read("conf/passwd"), "bob"), 1)
        << installation.read("conf/passwd");
    EXPECT_TRUE(commits(server.url("A/after"), "bob", "two"));
    EXPECT_FALSE(reads(server.url("A"), "bob", "one"));
    EXPECT_FALSE(reads(server.url("A"), "Bob", "one"));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.texts().front();
}

TEST(UsersNamed, CountsTheOptionsOfTheUsersSection) {
    EXPECT_EQ(usersnamed("[users]\r\nbob = one\r\nBob=two\nBOB: 3\r  bob = 4\r\n", "bob"), 3);
    EXPECT_EQ(usersnamed("bob = x\n[groups]\nbob = a\n[Users]\n#bob = b\nbobby = c\n", "bob"), 0);
}

// Installations written by hand (tests/fixtures/existing/SOURCES): the deleted user no longer
// logs in, and another member of the same group or section keeps his write access.
TEST(LockOut, ADeletedUserOfAnExistingInstallationCanNoLongerLogIn) {
    const struct {
        const char *sample, *deleted, *deletedpassword, *kept, *keptpassword;
    } cases[] = {
        {"zhouyouth", "zhou", "123456t", "cao", "cao"},
        {"subversion_image", "lilei", "123456", "wantao", "123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        prepare(installation, test::fixture("existing/" + std::string(c.sample) + ".passwd"),
                test::fixture("existing/" + std::string(c.sample) + ".authz"));
        repository(installation, "A");
        test::SvnServer server(root(installation));
        ASSERT_TRUE(reads(server.url("A"), c.deleted, c.deletedpassword));

        EXPECT_TRUE(saveuser(c.deleted, "placeholder", "Yes"));

        EXPECT_FALSE(reads(server.url("A"), c.deleted, c.deletedpassword));
        EXPECT_TRUE(commits(server.url("A/after"), c.kept, c.keptpassword));
        EXPECT_TRUE(recorder.messages.empty()) << recorder.texts().front();
    }
}

// The new A starts with its header only: the path rules of the old A went with it.
TEST(LockOut, ARecreatedRepositoryGetsNoneOfTheOldPathRules) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    prepare(installation, "[users]\r\nharry = harrypw\r\nsally = sallypw\r\n",
            "[A:/]\r\nharry = rw\r\n[A:/secret]\r\nsally = rw\r\n");
    repository(installation, "A");
    {
        test::SvnServer server(root(installation));
        ASSERT_TRUE(commits(server.url("A/secret"), "harry", "harrypw"));
        ASSERT_TRUE(commits(server.url("A/secret/sallys"), "sally", "sallypw"));
    }

    deleteitem("A", readnode);
    ASSERT_TRUE(createitem("A", readnode));
    // The access dialog's save: harry's write access again, nothing for sally.
    ASSERT_TRUE(saveitemsection("A", "[A:/]\r\nharry = rw\r\n"));
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"库已经被移除！", "创建库成功！"}));

    test::SvnServer server(root(installation));
    ASSERT_TRUE(commits(server.url("A/secret"), "harry", "harrypw"));
    EXPECT_FALSE(reads(server.url("A/secret"), "sally", "sallypw"));
    EXPECT_FALSE(commits(server.url("A/secret/sallys"), "sally", "sallypw"));
}

TEST(LockOut, TheFirstUserOfAnEmptyPasswordFileCanLogIn) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    prepare(installation, "", "[A:/]\r\nalice = rw\r\n");
    repository(installation, "A");

    ASSERT_TRUE(saveuser("alice", "alicepw", ""));

    test::SvnServer server(root(installation));
    EXPECT_TRUE(reads(server.url("A"), "alice", "alicepw"));
    EXPECT_TRUE(commits(server.url("A/trunk"), "alice", "alicepw"));
    EXPECT_FALSE(reads(server.url("A"), "alice", "wrong"));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.texts().front();
}

// Names that the program would not let anyone create, but that it lists from an existing file.
TEST(LockOut, ARepositoryListedFromAnExistingFileCanBeRemoved) {
    const std::vector<std::string> names{"proj1", "web-app_2"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string& other = names[1 - i];
        SCOPED_TRACE(name);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        prepare(installation, "[users]\r\nharry = harrypw\r\n",
                "[proj1:/]\r\nharry = rw\r\n[web-app_2:/]\r\nharry = rw\r\n");
        for (const auto& each : names) repository(installation, each);
        ASSERT_EQ(listitems(), names);

        deleteitem(name, readnode);

        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"库已经被移除！"});
        EXPECT_FALSE(test::exists(installation.path("backupsys/svnroot/" + name)));
        EXPECT_EQ(listitems(), std::vector<std::string>{other});
        test::SvnServer server(root(installation));
        EXPECT_FALSE(reads(server.url(name), "harry", "harrypw"));
        EXPECT_TRUE(commits(server.url(other + "/trunk"), "harry", "harrypw"));
    }
}

}  // namespace
}  // namespace orvane
