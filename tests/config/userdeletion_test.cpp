// A user's deletion against another copy of the program: a busy lock of either file deletes
// nothing, and a deletion killed at any moment never leaves a name gone from the password file
// with rules or group memberships left in the access file. The other copy is lockchild.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "config/failure.h"
#include "config/installation.h"
#include "config/passwd.h"
#include "support/childprocess.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

const std::string Child = ORVANE_LOCKCHILD;

// zed has rules in two sections and is a member of two groups; no other text holds "zed".
const std::string Passwd = "[users]\r\nalice = a\r\nzed = z\r\nbob = b\r\n";
const std::string Authz =
    "[groups]\r\nteam = alice, zed, bob\r\nsolo = zed\r\n"
    "[A:/]\r\nzed = rw\r\nalice = r\r\n[B:/]\r\n@team = r\r\nzed = r\r\n";
const std::string PasswdAfter = "[users]\r\nalice = a\r\nbob = b\r\n\r\n";
const std::string AuthzAfter =
    "[groups]\r\nteam = alice, bob\r\nsolo =\r\n[A:/]\r\nalice = r\r\n[B:/]\r\n@team = r\r\n\r\n";

struct Installation : test::TempInstallation {
    Installation() { reset(); }
    void reset() const {
        write("conf/passwd", Passwd);
        write("conf/authz", Authz);
    }
};

TEST(UserDeletion, EndsInTheFilesExpectedHere) {
    Installation installation;
    test::MessageRecorder recorder;
    ASSERT_TRUE(saveuser("zed", "x", "Yes"));
    EXPECT_EQ(installation.read("conf/passwd"), PasswdAfter);
    EXPECT_EQ(installation.read("conf/authz"), AuthzAfter);
    EXPECT_TRUE(recorder.messages.empty());
}

// While another copy holds either file's lock, the deletion waits, then deletes nothing and
// says which file and why; once the lock is free it goes through.
TEST(UserDeletion, BusyLockOfEitherFileDeletesNothing) {
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"conf/passwd", "用户没有删除：无法锁定密码文件：\r\n"},
        {"conf/authz", "用户没有删除：无法锁定访问权限文件：\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Installation installation;
        const std::string marker = installation.path("held");
        test::ChildProcess holder({Child, "hold", installation.path(c.file), marker, "60000"});
        ASSERT_TRUE(test::waitforfile(marker, 30s));
        test::MessageRecorder recorder;
        const auto start = Clock::now();
        EXPECT_FALSE(saveuser("zed", "x", "Yes"));
        EXPECT_GE(Clock::now() - start, 4s);
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text, "发生错误:\r\n" + std::string(c.text) + LockBusyText);
        EXPECT_EQ(recorder.messages[0].filebytes, installation.path(c.file));
        EXPECT_EQ(installation.read("conf/passwd"), Passwd);
        EXPECT_EQ(installation.read("conf/authz"), Authz);
        holder.kill();
        EXPECT_TRUE(saveuser("zed", "x", "Yes"));
        EXPECT_EQ(installation.read("conf/passwd"), PasswdAfter);
        EXPECT_EQ(installation.read("conf/authz"), AuthzAfter);
    }
}

// Killed at random moments over the whole deletion: each file is either as it was or as the
// deletion makes it, and the name leaves the password file only after the access is gone.
TEST(UserDeletion, KilledDeletionNeverLeavesAGoneNameWithAccess) {
    Installation installation;
    test::MessageRecorder recorder;
    // How long an unhindered deletion takes here, from the start of the process.
    microseconds full{0};
    for (int i = 0; i < 5; ++i) {
        installation.reset();
        const auto start = Clock::now();
        test::ChildProcess child({Child, "delete", installation.root(), "zed"});
        ASSERT_EQ(child.wait(30s), 0);
        full = std::max(full, std::chrono::duration_cast<microseconds>(Clock::now() - start));
        ASSERT_EQ(installation.read("conf/passwd"), PasswdAfter);
    }
    std::mt19937 random(1224);
    std::uniform_int_distribution<long> moment(0, full.count() * 6 / 5);
    int untouched = 0, accessonly = 0, complete = 0;
    for (int round = 0; round < ORVANE_KILLS; ++round) {
        SCOPED_TRACE(round);
        installation.reset();
        {
            test::ChildProcess child({Child, "delete", installation.root(), "zed"});
            ASSERT_TRUE(child.started());
            std::this_thread::sleep_for(microseconds(moment(random)));
            child.kill();
        }
        const std::string passwd = installation.read("conf/passwd");
        const std::string authz = installation.read("conf/authz");
        EXPECT_TRUE(passwd == Passwd || passwd == PasswdAfter) << passwd;
        EXPECT_TRUE(authz == Authz || authz == AuthzAfter) << authz;
        if (passwd.find("zed") == std::string::npos) {
            EXPECT_EQ(authz.find("zed"), std::string::npos) << authz;
            ++complete;
        } else if (authz.find("zed") == std::string::npos) {
            ++accessonly;
        } else {
            ++untouched;
        }
        // The next deletion finishes it and clears what the killed one left.
        EXPECT_TRUE(saveuser("zed", "x", "Yes"));
        EXPECT_EQ(installation.read("conf/passwd"), PasswdAfter);
        EXPECT_EQ(installation.read("conf/authz"), AuthzAfter);
        EXPECT_EQ(test::temporariesof(installation.path("conf"), "passwd") +
                      test::temporariesof(installation.path("conf"), "authz"),
                  0);
        if (HasFailure()) break;
    }
    std::cout << ORVANE_KILLS << " kills within " << full.count() * 6 / 5
              << " us (a whole deletion: " << full.count() << " us): " << untouched
              << " before any change, " << accessonly << " with the access gone and the name left, "
              << complete << " complete\n";
    EXPECT_TRUE(recorder.messages.empty());
}

}  // namespace
}  // namespace orvane
