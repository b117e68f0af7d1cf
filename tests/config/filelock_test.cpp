// Two copies of the program on one installation: each read-modify-write holds the file's lock,
// a held lock makes the other copy fail after a bounded wait, and a killed writer leaves neither
// a lock nor a torn file nor a temporary file behind. The other copy is the helper lockchild.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "config/authz.h"
#include "config/failure.h"
#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"
#include "config/versions.h"
#include "support/childprocess.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string Child = ORVANE_LOCKCHILD;
constexpr auto Startup = 30s;  // a generous bound for a child to start, also under Wine

// The child ends with 0 when it could take the lock of `path`, 1 when it was refused.
std::optional<int> childtakes(const std::string& path) {
    test::ChildProcess child({Child, "try", path});
    return child.wait(Startup + 10s);
}

TEST(FileLock, NestedLockOfTheSameFileDoesNotWaitAndKeepsTheOuterLock) {
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\n");
    const std::string otherspelling = installation.path("conf/../conf/passwd");
    {
        FileLock outer(PasswdPath);
        {
            // Within one process a second lock only counts, and so does the rewrite's own.
            FileLock inner(otherspelling);
            rewrite(PasswdPath, "[users]\r\nalice = a");
        }
        // The inner lock's end must not have dropped the outer one.
        EXPECT_EQ(childtakes(PasswdPath), 1);
    }
    EXPECT_EQ(childtakes(PasswdPath), 0);
    EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\nalice = a\r\n");
}

TEST(FileLock, EditFailsAsUsualAfterAFewSecondsWhileAnotherCopyHoldsTheLock) {
    const struct {
        const char* what;
        const char* file;
        bool (*edit)();
        std::vector<std::string> messages;
    } cases[] = {
        {"saveuser",
         "conf/passwd",
         [] { return saveuser("carol", "pw", ""); },
         {"发生错误:\r\n" + std::string(LockBusyText)}},
        {"saveitemsection",
         "conf/authz",
         [] { return saveitemsection("A", "[A:/]\r\ncarol = rw"); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        installation.write("conf/passwd", "[users]\r\nalice = a\r\n");
        installation.write("conf/authz", "[A:/]\r\nalice = rw\r\n");
        const std::string marker = installation.path("held");
        test::ChildProcess holder({Child, "hold", installation.path(c.file), marker, "60000"});
        ASSERT_TRUE(test::waitforfile(marker, Startup));

        test::MessageRecorder recorder;
        const auto start = Clock::now();
        EXPECT_FALSE(c.edit());
        const auto waited = Clock::now() - start;
        EXPECT_GE(waited, 4s) << "gave up without waiting for the other copy";
        EXPECT_LT(waited, 20s);
        // The usual failure text; the reason, in the program's words, and the file on the next.
        ASSERT_EQ(recorder.messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(recorder.messages[i].text, c.messages[i]);
            EXPECT_EQ(recorder.messages[i].filebytes, installation.path(c.file));
        }
        EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\nalice = a\r\n");
        EXPECT_EQ(installation.read("conf/authz"), "[A:/]\r\nalice = rw\r\n");
    }
}

// However the other copy's hold ends, by itself within the wait or by a kill, the save then
// goes through and no lock stays behind.
TEST(FileLock, SaveGoesThroughOnceTheOtherCopysHoldEnds) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "holder killed" : "holder done after half a second");
        test::TempInstallation installation;
        installation.write("conf/passwd", "[users]\r\n");
        const std::string marker = installation.path("held");
        test::ChildProcess holder({Child, "hold", PasswdPath, marker, killed ? "60000" : "500"});
        ASSERT_TRUE(test::waitforfile(marker, Startup));
        if (killed) holder.kill();

        test::MessageRecorder recorder;
        EXPECT_TRUE(saveuser("carol", "pw", ""));
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{});
        EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\ncarol = pw\r\n\r\n");
        EXPECT_EQ(holder.wait(10s), killed ? 128 + 9 : 0);
        EXPECT_EQ(childtakes(PasswdPath), 0);
    }
}

// The windows show a wait cursor while a save waits for another copy: the notifier hears of the
// wait's start and of its end, whether the lock came or the wait gave up, and of nothing when
// the lock was free.
TEST(FileLock, TheWaitNotifierHearsOfEachWaitsStartAndEnd) {
    const struct {
        const char* what;
        const char* holdfor;  // milliseconds, or nothing for no holder
        bool saved;
        std::vector<bool> heard;
    } cases[] = {
        {"lock free", nullptr, true, {}},
        {"held for half a second", "500", true, {true, false}},
        {"held for longer than the wait", "60000", false, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        installation.write("conf/passwd", "[users]\r\n");
        std::unique_ptr<test::ChildProcess> holder;
        if (c.holdfor) {
            const std::string marker = installation.path("held");
            holder = std::make_unique<test::ChildProcess>(
                std::vector<std::string>{Child, "hold", PasswdPath, marker, c.holdfor});
            ASSERT_TRUE(test::waitforfile(marker, Startup));
        }
        std::vector<bool> heard;
        setlockwaitnotifier([&heard](bool waiting) { heard.push_back(waiting); });
        test::MessageRecorder recorder;
        EXPECT_EQ(saveuser("carol", "pw", ""), c.saved);
        setlockwaitnotifier(nullptr);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(FileLock, TwoCopiesSavingAtOnceLoseNoSave) {
    constexpr int saves = 300;
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\n");
    const std::string go = installation.path("go");
    test::ChildProcess a({Child, "save", installation.root(), "a", std::to_string(saves), go});
    test::ChildProcess b({Child, "save", installation.root(), "b", std::to_string(saves), go});
    test::writebytes(go, "go");
    EXPECT_EQ(a.wait(120s), 0) << "saves of a that returned false";
    EXPECT_EQ(b.wait(120s), 0) << "saves of b that returned false";

    const auto users = listusers();
    EXPECT_EQ(users.size(), 2u * saves);
    int survived = 0;
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < saves; ++i)
            if (getpassword(prefix + std::to_string(i)) == "pw" + std::to_string(i)) ++survived;
    EXPECT_EQ(survived, 2 * saves);
    std::cout << "[ figures  ] saves " << 2 * saves << ", survived " << survived << '\n';
}

TEST(Leftovers, KilledWriterLeavesNoTemporaryFileAfterTheNextSave) {
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\nalice = a\r\n");
    const std::string marker = installation.path("paused");
    test::ChildProcess writer({Child, "pause", installation.root(), marker});
    ASSERT_TRUE(test::waitforfile(marker, Startup));
    writer.kill();
    // What a killed writer leaves: its complete temporary file, and the old file.
    EXPECT_EQ(test::temporariesof(installation.path("conf"), "passwd"), 1);
    EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\nalice = a\r\n");

    EXPECT_TRUE(saveuser("bob", "b", ""));
    EXPECT_EQ(test::temporariesof(installation.path("conf"), "passwd"), 0);
    EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\nalice = a\r\nbob = b\r\n\r\n");
}

TEST(Leftovers, OnlyOurOwnLeftoversOfThatFileGo) {
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"passwd.orvane-tmp-a1B2c3", true},
        {"passwd.orvane-tmp-ZZZZZZ", true},
        {"passwd.orvane-tmp-a1B2c", false},    // too short
        {"passwd.orvane-tmp-a1B2c3d", false},  // too long
        {"passwd.orvane-tmp-a1-2c3", false},   // not only letters and digits
        {"passwd.orvane-tmp-a1B2c3.bak", false},
        {"passwd.a1B2c3", false},  // someone else's naming
        {"passwd.orvane-tmp-", false},
        {"xpasswd.orvane-tmp-a1B2c3", false},  // another file's
        {"authz.orvane-tmp-a1B2c3", false},
        {"passwd.lock", false},
    };
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\n");
    for (const auto& c : cases) installation.write(std::string("conf/") + c.name, "left over");

    rewrite(PasswdPath, "[users]\r\nalice = a");
    for (const auto& c : cases)
        EXPECT_EQ(test::exists(installation.path(std::string("conf/") + c.name)), !c.removed)
            << c.name;
    EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\nalice = a\r\n");
}

// Four copies save on one large access file back to back: each waiting copy gets its turn, so
// none is refused for want of the lock, however quickly the others come back for it.
TEST(FileLock, FourCopiesSavingBackToBackAreNeverRefused) {
    constexpr int Copies = 4, Saves = ORVANE_FAIRSAVES;
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\nalice = a\r\n");
    const std::string large = test::largeaccessfile();
    installation.write("conf/authz", large);
    const std::string go = installation.path("go");
    std::vector<std::unique_ptr<test::ChildProcess>> copies;
    for (int i = 0; i < Copies; ++i)
        copies.push_back(std::make_unique<test::ChildProcess>(std::vector<std::string>{
            Child, "timed", installation.root(), "copy" + std::string(1, char('a' + i)) + "x",
            std::to_string(Saves), go, installation.path("report" + std::to_string(i))}));
    test::writebytes(go, "");
    int refused = 0;
    long long longest = 0;
    for (int i = 0; i < Copies; ++i) {
        EXPECT_EQ(copies[i]->wait(240s), 0) << "copy " << i;
        std::istringstream report(test::readbytes(installation.path("report" + std::to_string(i))));
        int failed = -1;
        long long microseconds = 0;
        report >> failed >> microseconds;
        EXPECT_EQ(failed, 0) << "copy " << i;
        refused += failed;
        longest = std::max(longest, microseconds);
    }
    // Every copy's every section is there.
    const std::string authz = installation.read("conf/authz");
    for (int i = 0; i < Copies; ++i)
        for (int n = 0; n < Saves; ++n) {
            const std::string section =
                "[copy" + std::string(1, char('a' + i)) + "x" + std::to_string(n) + ":/]\r\n";
            EXPECT_NE(authz.find(section), std::string::npos) << section;
        }
    std::cout << "[ figures  ] " << Copies << " copies, " << Copies * Saves << " saves on "
              << large.size() << " bytes: refused " << refused << ", longest save "
              << longest / 1000 << " ms\n";
}

// A writer that the kill test kills: the lockchild command that writes one complete version of
// the access file after another, and how a complete version is told from the file's bytes.
struct Writer {
    const char* name;
    const char* command;
    void (*first)();                  // makes the file and writes version 0 here
    void (*write)(unsigned version);  // here, as the command does
    std::optional<unsigned> (*versionof)(const std::string& bytes);
    int kills;
};

// The whole file rewritten, about 1 MB.
const Writer Rewrites = {"Rewrites",
                         "churn",
                         [] { rewrite(AuthzPath, test::versiontext(0)); },
                         [](unsigned version) { rewrite(AuthzPath, test::versiontext(version)); },
                         [](const std::string& bytes) { return test::completeversion(bytes); },
                         ORVANE_KILLS};

// The file as the first save left it: every later save leaves it with only its section's
// version changed.
std::string& firstsave() {
    static std::string bytes;
    return bytes;
}

// One repository's section saved again and again into a large access file, as the access
// dialog saves it: an edit, whose new bytes go to the disk while it is made.
const Writer Edits = {
    "Edits", "churnedits",
    [] {
        rewrite(AuthzPath, test::largeaccessfile());
        ASSERT_TRUE(saveitemsection("churn", test::churnsection(0)));
        firstsave() = test::readbytes(AuthzPath);
    },
    [](unsigned version) { ASSERT_TRUE(saveitemsection("churn", test::churnsection(version))); },
    [](const std::string& bytes) -> std::optional<unsigned> {
        const std::string& first = firstsave();
        const std::size_t at = first.rfind(test::churnsection(0));
        if (at == std::string::npos || bytes.size() < at) return std::nullopt;
        unsigned version = 0;
        if (std::sscanf(bytes.c_str() + at, "[churn:/]\r\nuser%u", &version) != 1)
            return std::nullopt;
        const std::string section = test::churnsection(version);
        if (bytes.compare(0, at, first, 0, at) != 0 || bytes.compare(at, section.size(), section) ||
            bytes.compare(at + section.size(), std::string::npos, first,
                          at + test::churnsection(0).size()) != 0)
            return std::nullopt;
        return version;
    },
    // An edit takes several times a rewrite's time, more so with the sanitizers: fewer kills
    // make the same time.
    ORVANE_KILLS / 3};

void PrintTo(const Writer& writer, std::ostream* out) {
    *out << writer.name;
}

class KillTest : public testing::TestWithParam<Writer> {};

// About three rewrites' time of a writer here and now (Wine and the sanitizers are slower), so
// that kills up to then fall into its start, its writes, its syncs and its renames alike. One
// writer runs for a second; the file is not read meanwhile, since on Windows a reader stops the
// rename. `version` becomes the file's version after it.
std::chrono::microseconds killwindow(const test::TempInstallation& installation,
                                     const Writer& writing, unsigned& version) {
    const std::string marker = installation.path("measuring");
    test::ChildProcess writer(
        {Child, writing.command, AuthzPath, std::to_string(version + 1), marker});
    if (!test::waitforfile(marker, Startup)) return {};
    const auto start = Clock::now();
    std::this_thread::sleep_for(1s);
    if (writer.wait(0ms)) {
        ADD_FAILURE() << "the writer ended by itself";
        return {};
    }
    writer.kill();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const auto found = writing.versionof(test::readbytes(AuthzPath));
    if (!found) {
        ADD_FAILURE() << "torn by the first kill";
        return {};
    }
    const unsigned made = *found - version;
    version = *found;
    return made >= 3 ? elapsed * 3 / made : elapsed;
}

// A child writes a file of about 1 MB with one complete version after another and is killed at
// a random moment, again and again.
TEST_P(KillTest, EveryKillLeavesTheOldOrANewCompleteVersion) {
    const Writer& writing = GetParam();
    const int kills = writing.kills;
    test::TempInstallation installation;
    const std::string path = AuthzPath;
    unsigned version = 0;
    writing.first();
    const auto window = killwindow(installation, writing, version);
    ASSERT_GT(window.count(), 0);
    const unsigned first = version;

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> moment(0, window.count());
    int torn = 0, unchanged = 0, temporaries = 0;
    for (int round = 0; round < kills; ++round) {
        const std::string marker = installation.path("churning-" + std::to_string(round));
        test::ChildProcess writer(
            {Child, writing.command, path, std::to_string(version + 1), marker});
        ASSERT_TRUE(test::waitforfile(marker, Startup));
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        // A writer that failed and ended would leave the file alone: no kill, no test.
        ASSERT_FALSE(writer.wait(0ms)) << "the writer ended by itself before kill " << round;
        writer.kill();

        const auto found = writing.versionof(test::readbytes(path));
        if (!found) {
            ++torn;
        } else {
            EXPECT_GE(*found, version) << "an older version came back";
            if (*found == version) ++unchanged;
            version = *found;
        }
        // A killed writer leaves at most its own temporary file; the next one removes it.
        const int left = test::temporariesof(installation.path("conf"), "authz");
        EXPECT_LE(left, 1) << "after kill " << round;
        temporaries += left;
        // Nor does any lock stay behind: this would wait and throw.
        ASSERT_NO_THROW(FileLock lock(path)) << "after kill " << round;
    }
    writing.write(version + 1);
    EXPECT_EQ(test::temporariesof(installation.path("conf"), "authz"), 0);
    EXPECT_EQ(torn, 0) << "torn files after " << kills << " kills";
    EXPECT_GT(version, first) << "no kill came after a complete version";
    EXPECT_EQ(writing.versionof(test::readbytes(path)), version + 1);
    std::cout << "[ figures  ] kills " << kills << " within " << window.count() / 1000
              << " ms of the start, torn " << torn << ", unchanged " << unchanged
              << ", temporary files left by a kill " << temporaries << ", left at the end "
              << test::temporariesof(installation.path("conf"), "authz") << '\n';
}

INSTANTIATE_TEST_SUITE_P(Writers, KillTest, testing::Values(Rewrites, Edits),
                         [](const testing::TestParamInfo<Writer>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace orvane
