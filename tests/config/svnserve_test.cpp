// The files the store writes, read by the real svnserve: logins and rules as the server sees them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "config/authz.h"
#include "config/installation.h"
#include "config/passwd.h"
#include "support/svnserver.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::runsvn;

// An installation with the shipped template and one repository made the way the program makes
// it: svnadmin, the template copied in, the header appended to the access file.
class RealServer : public ::testing::Test {
protected:
    void SetUp() override {
        installation.write("conf/passwd", test::readbytes(ORVANE_TEMPLATE_DIR "/passwd"));
        installation.write("conf/authz", "");
        installation.write("conf/svnserve.conf",
                           test::readbytes(ORVANE_TEMPLATE_DIR "/svnserve.conf"));
        test::createrepository(installation.path("backupsys/svnroot/proj"));
        copytemplate("proj");
        append(AuthzPath, "[proj:/]");
    }

    std::string root() const { return installation.path("backupsys/svnroot"); }

    test::TempInstallation installation;
    test::MessageRecorder recorder;
};

TEST_F(RealServer, LoginsAndRulesWrittenByTheStoreAreWhatTheServerEnforces) {
    ASSERT_TRUE(saveuser("alice", "alicepw", ""));
    ASSERT_TRUE(saveuser("bob", "bobpw", ""));
    ASSERT_TRUE(saveuser("carol", "carolpw", ""));
    ASSERT_TRUE(saveitemsection("proj", "[proj:/]\r\nalice = rw\r\nbob = r\r\n"));
    // What the server is given: CR LF everywhere, the trailing empty line included.
    ASSERT_EQ(installation.read("conf/passwd"),
              "[users]\r\nalice = alicepw\r\nbob = bobpw\r\ncarol = carolpw\r\n\r\n");
    ASSERT_EQ(installation.read("conf/authz"), "\r\n[proj:/]\r\nalice = rw\r\nbob = r\r\n\r\n");
    ASSERT_EQ(installation.read("backupsys/svnroot/proj/conf/svnserve.conf"),
              test::readbytes(ORVANE_TEMPLATE_DIR "/svnserve.conf"));

    test::SvnServer server(root());
    const std::string url = server.url("proj");

    // Read-write: check out, add a file, commit.
    const std::string alicewc = installation.path("alice-wc");
    auto result = runsvn({"checkout", url, alicewc}, "alice", "alicepw");
    ASSERT_EQ(result.exitcode, 0) << result.output;
    test::writebytes(alicewc + "/readme.txt", "hello\n");
    result = runsvn({"add", alicewc + "/readme.txt"});
    ASSERT_EQ(result.exitcode, 0) << result.output;
    result = runsvn({"commit", "-m", "first", alicewc}, "alice", "alicepw");
    EXPECT_EQ(result.exitcode, 0) << result.output;

    // Read only: the checkout brings the committed file; a commit is refused.
    const std::string bobwc = installation.path("bob-wc");
    result = runsvn({"checkout", url, bobwc}, "bob", "bobpw");
    EXPECT_EQ(result.exitcode, 0) << result.output;
    EXPECT_TRUE(test::exists(bobwc + "/readme.txt"));
    result = runsvn({"mkdir", "-m", "not allowed", url + "/bobdir"}, "bob", "bobpw");
    EXPECT_NE(result.exitcode, 0) << result.output;

    // No rule, no login, wrong password: refused.
    result = runsvn({"ls", url}, "carol", "carolpw");
    EXPECT_NE(result.exitcode, 0) << result.output;
    result = runsvn({"ls", url});
    EXPECT_NE(result.exitcode, 0) << result.output;
    result = runsvn({"ls", url}, "alice", "wrong");
    EXPECT_NE(result.exitcode, 0) << result.output;
    result = runsvn({"ls", url}, "alice", "alicepw");
    EXPECT_EQ(result.exitcode, 0) << result.output;

    // A deleted user can no longer log in, and her rules are gone too.
    ASSERT_TRUE(saveuser("alice", "placeholder", "Yes"));
    EXPECT_EQ(installation.read("conf/authz"), "[proj:/]\r\nbob = r\r\n\r\n");
    result = runsvn({"ls", url}, "alice", "alicepw");
    EXPECT_NE(result.exitcode, 0) << result.output;
    result = runsvn({"ls", url}, "bob", "bobpw");
    EXPECT_EQ(result.exitcode, 0) << result.output;
    EXPECT_TRUE(recorder.messages.empty());
}

// svnserve reads both files afresh for every connection; a rewrite must never let it see a
// half-written file.
TEST_F(RealServer, RewritesWhileTheServerServesCauseNoClientError) {
    ASSERT_TRUE(saveuser("reader", "readerpw", ""));
    ASSERT_TRUE(saveitemsection("proj", "[proj:/]\r\nreader = r\r\n"));
    test::SvnServer server(root());
    const std::string url = server.url("proj");

    std::atomic<bool> rewriting{true};
    std::atomic<int> runs{0}, runsduringrewrites{0};
    std::vector<std::string> failures;
    std::thread client([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (runs < 2000 && std::chrono::steady_clock::now() < deadline) {
            const bool during = rewriting;
            const auto result = runsvn({"ls", url}, "reader", "readerpw");
            ++runs;
            if (during) ++runsduringrewrites;
            if (result.exitcode != 0) failures.push_back(result.output);
            if (!during) break;
        }
    });

    bool allsaved = true;
    for (int i = 0; i < 500; ++i) {
        // Two rule sets and two password files that both let the reader read.
        const bool odd = i % 2 != 0;
        allsaved &= saveuser("other", "otherpw", odd ? "Yes" : "");
        allsaved &= saveitemsection("proj", odd ? "[proj:/]\r\nreader = r\r\n"
                                                : "[proj:/]\r\nother = rw\r\nreader = rw\r\n");
        // Keep pace with the client, about one of its runs per five rounds, so that its
        // connections fall among the rewrites however fast either side is (bounded wait).
        const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (runs < i / 5 && std::chrono::steady_clock::now() < wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    rewriting = false;
    client.join();

    EXPECT_TRUE(allsaved);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_GE(runsduringrewrites, 80) << "the client hardly ran while the files were rewritten";
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << runs << " runs failed, first: "
                                  << (failures.empty() ? "" : failures.front());
}

}  // namespace
}  // namespace orvane
