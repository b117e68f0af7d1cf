// The service's state from the unit file and a stand-in for systemctl, and the commands the
// window names for it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "config/installation.h"
#include "support/testsupport.h"
#include "tools/doubles.h"
#include "tools/service.h"
#include "tools/systemctltest.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// systemctl's stand-in: logs each call; "is-active" answers with the exit code in
// SYSTEMCTL_ACTIVE and first sleeps SYSTEMCTL_SLEEP seconds; everything else succeeds.
const char* const systemctldouble = R"sh(
echo "$*" >> "$SYSTEMCTL_LOG"
case "$*" in *is-active*)
    [ -n "$SYSTEMCTL_SLEEP" ] && sleep "$SYSTEMCTL_SLEEP"
    [ "$SYSTEMCTL_ACTIVE" = 0 ] && echo active || echo inactive
    exit "${SYSTEMCTL_ACTIVE:-3}";;
esac
exit 0
)sh";

// The base class writes the script and points ORVANE_SYSTEMCTL at it. No unit file exists until
// writeunit() or an installation makes one, so a test starts out as not installed.
struct ServiceStateTest : test::SystemctlTest {
    ServiceStateTest() : SystemctlTest(systemctldouble) {}
    void writeunit() const {
        fs::create_directories(units);
        test::writebytes(unit, "[Unit]\n");
    }
};

TEST_F(ServiceStateTest, WithoutAUnitFileItIsNotInstalledAndSystemctlIsNotAsked) {
    test::ScopedEnvironment active("SYSTEMCTL_ACTIVE", "0");
    EXPECT_EQ(servicestate(), ServiceState::NotInstalled);
    EXPECT_TRUE(test::loglines(log).empty());
}

TEST_F(ServiceStateTest, AnInstalledUnitRunsWhenSystemctlSaysItIsActive) {
    writeunit();
    const struct {
        const char* code;
        ServiceState state;
    } cases[] = {{"0", ServiceState::Running},
                 {"3", ServiceState::Stopped},
                 {"4", ServiceState::Stopped},
                 {"1", ServiceState::Stopped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        test::ScopedEnvironment active("SYSTEMCTL_ACTIVE", c.code);
        EXPECT_EQ(servicestate(), c.state);
    }
    // Root asks the system's manager; other accounts ask their own with --user.
    const std::string asked =
        geteuid() == 0 ? "is-active orvane_n.service" : "--user is-active orvane_n.service";
    // Four rows give four equal log lines, so each servicestate() asks systemctl once and keeps no
    // earlier answer.
    EXPECT_EQ(test::loglines(log), std::vector<std::string>(4, asked));
}

TEST_F(ServiceStateTest, ASystemctlThatHangsOrIsMissingCountsAsStopped) {
    writeunit();
    {
        // With 0 the late answer would be Running, so Stopped shows that the wait was cut short.
        test::ScopedEnvironment active("SYSTEMCTL_ACTIVE", "0");
        test::ScopedEnvironment slow("SYSTEMCTL_SLEEP", "20");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(servicestate(), ServiceState::Stopped);
        // The bound is two seconds; the stand-in would answer "active" after twenty.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    // No program is at this path, but the unit file is still there, which is why the state is
    // Stopped and not NotInstalled.
    test::ScopedEnvironment missing("ORVANE_SYSTEMCTL", installation.path("no-systemctl"));
    EXPECT_EQ(servicestate(), ServiceState::Stopped);
}

TEST_F(ServiceStateTest, InstallingAndRemovingTheServiceChangesTheState) {
    test::ScopedEnvironment active("SYSTEMCTL_ACTIVE", "0");
    installservice();
    EXPECT_EQ(servicestate(), ServiceState::Running);
    unservice();
    EXPECT_EQ(servicestate(), ServiceState::NotInstalled);
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"服务安装成功！", "卸载完毕！"}));
}

TEST(ServiceCommands, NameTheUnitAndTheCommandsForThisAccount) {
    const auto commands = servicecommands();
    // The space belongs to the option, so that root's commands don't get two spaces in a row.
    const std::string user = geteuid() == 0 ? "" : "--user ";
    EXPECT_EQ(commands.name, "orvane_n.service");
    EXPECT_EQ(commands.start, "systemctl " + user + "start orvane_n.service");
    EXPECT_EQ(commands.status, "systemctl " + user + "status orvane_n.service");
    EXPECT_EQ(commands.log, "journalctl " + user + "-u orvane_n.service");
}

}  // namespace
}  // namespace orvane
