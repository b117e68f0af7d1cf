// A creation killed at random moments, most of them while svnadmin runs, with the real
// svnadmin and svnserve on 127.0.0.1: no folder below the repository root ever lacks the
// template's settings, anonymous users are refused whatever a kill left, and the next
// creation of the name succeeds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "config/installation.h"
#include "config/text.h"
#include "support/childprocess.h"
#include "support/svnserver.h"
#include "support/testsupport.h"
#include "tools/creationkill.h"
#include "tools/repository.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// The shipped template as createitem copies it: each line ended by CR LF.
std::string copied(const std::string& source) {
    std::string copy(byteordermark(source));
    for (const auto& line : splitlines(source)) copy.append(line.text).append("\r\n");
    return copy;
}

struct Installation : test::TempInstallation {
    Installation() {
        write("conf/svnserve.conf", test::readbytes(ORVANE_TEMPLATE_DIR "/svnserve.conf"));
        write("conf/passwd", "[users]\r\nalice = alicepw\r\n");
        write("conf/authz", "[groups]\r\nteam = alice\r\n");
    }
    std::string repository(const std::string& name) const {
        return path("backupsys/svnroot/" + name);
    }
};

// Every folder below the repository root has the template's settings.
void expectonlytemplated(const Installation& installation, const std::string& settings) {
    for (const auto& entry : fs::directory_iterator(installation.path("backupsys/svnroot"))) {
        SCOPED_TRACE(entry.path().string());
        ASSERT_TRUE(entry.is_directory());
        EXPECT_EQ(test::readbytes((entry.path() / "conf" / "svnserve.conf").string()), settings);
    }
}

TEST(CreationKill, NeverARepositoryWithoutTheTemplateAndTheNextCreationSucceeds) {
    Installation installation;
    const std::string settings = copied(test::readbytes(ORVANE_TEMPLATE_DIR "/svnserve.conf"));
    test::SvnServer server(installation.path("backupsys/svnroot"));
    test::MessageRecorder recorder;

    // How long an unhindered creation takes here, from the start of the process.
    const auto timed = [&](const std::string& name) {
        const auto start = Clock::now();
        test::ChildProcess child({ORVANE_CREATECHILD, installation.root(), name});
        EXPECT_EQ(child.wait(std::chrono::seconds(30)), 0);
        return std::chrono::duration_cast<microseconds>(Clock::now() - start);
    };
    microseconds full{0};
    for (int i = 0; i < 5; ++i) full = std::max(full, timed("calibrate" + std::string(1, 'a' + i)));
    ASSERT_GT(full.count(), 0);

    std::mt19937 random(20261224);
    // Up to a bit past the whole creation, so that kills fall on every step of it.
    std::uniform_int_distribution<long> moment(0, full.count() * 6 / 5);
    const auto begin = Clock::now();
    int inroot = 0, finished = 0, anonymousrefused = 0;
    for (int round = 0; round < ORVANE_CREATION_KILLS; ++round) {
        const std::string name = test::nameof(round);
        SCOPED_TRACE(name);
        {
            test::ChildProcess child({ORVANE_CREATECHILD, installation.root(), name});
            ASSERT_TRUE(child.started());
            std::this_thread::sleep_for(microseconds(moment(random)));
            child.kill();
        }
        // Whatever the kill left below the root has the template's settings, which let no
        // anonymous user in.
        const std::string folder = installation.repository(name);
        if (fs::exists(folder)) {
            ++inroot;
            EXPECT_EQ(test::readbytes(folder + "/conf/svnserve.conf"), settings);
            const auto anonymous = test::runsvn({"ls", server.url(name)});
            EXPECT_NE(anonymous.exitcode, 0) << anonymous.output;
            if (anonymous.exitcode != 0) ++anonymousrefused;
            if (test::sections(installation.read("conf/authz"), name) == 1) ++finished;
        }
        // A creation that got as far as its section is complete; any other is made by the next
        // creation of the name, with one section and the template.
        if (test::sections(installation.read("conf/authz"), name) == 0) {
            recorder.messages.clear();
            EXPECT_TRUE(createitem(name, [] { return true; }));
            EXPECT_EQ(recorder.texts(), std::vector<std::string>{"创建库成功！"});
        }
        EXPECT_EQ(test::sections(installation.read("conf/authz"), name), 1);
        EXPECT_EQ(test::readbytes(folder + "/conf/svnserve.conf"), settings);
        if (HasFailure()) break;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin);
    expectonlytemplated(installation, settings);
    // A user with a rule reads them; anonymous users are refused.
    installation.write("conf/authz", installation.read("conf/authz") + "[/]\r\nalice = r\r\n");
    EXPECT_EQ(test::runsvn({"ls", server.url(test::nameof(0))}, "alice", "alicepw").exitcode, 0);
    EXPECT_NE(test::runsvn({"ls", server.url(test::nameof(0))}).exitcode, 0);

    // Killed svnadmins may still have been writing into the staging folder; once they are done,
    // a creation leaves nothing there.
    // Under load they may take a while: each creation tries again, within a bound.
    bool cleared = false;
    for (char last = 'a'; last <= 'z' && !cleared; ++last) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(createitem(std::string("last") + last, [] { return true; }));
        cleared = !test::exists(installation.path("backupsys/staging"));
    }
    EXPECT_TRUE(cleared);

    std::cout << ORVANE_CREATION_KILLS << " kills within " << full.count() * 6 / 5
              << " us of the start (a whole creation: " << full.count() << " us); " << inroot
              << " left the repository below the root (" << finished
              << " with its section), every one refusing anonymous users (" << anonymousrefused
              << "); " << took.count() << " ms\n";
}

// Another copy creating a repository holds the staging folder's lock: the creation waits, then
// says so, and makes nothing.
TEST(CreationKill, AnotherCopysCreationHoldsTheStagingLock) {
    Installation installation;
    const std::string marker = installation.path("held");
    test::ChildProcess holder(
        {ORVANE_LOCKCHILD, "hold", installation.path("backupsys/staging"), marker, "60000"});
    ASSERT_TRUE(test::waitforfile(marker, std::chrono::seconds(20)));
    test::MessageRecorder recorder;
    EXPECT_FALSE(createitem("demo", [] { return true; }));
    EXPECT_EQ(recorder.texts(),
              std::vector<std::string>{"创建库失败！\r\n"
                                       "程序的另一个副本正在修改这个文件，请稍后再试：\r\n" +
                                       installation.path("backupsys/staging")});
    EXPECT_FALSE(test::exists(installation.repository("demo")));
    EXPECT_EQ(installation.read("conf/authz"), "[groups]\r\nteam = alice\r\n");
    holder.kill();
    EXPECT_TRUE(createitem("demo", [] { return true; }));
}

}  // namespace
}  // namespace orvane
