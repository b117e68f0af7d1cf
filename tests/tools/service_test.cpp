// The service handlers against a stand-in for systemctl and a temporary unit folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/installation.h"
#include "support/testsupport.h"
#include "tools/doubles.h"
#include "tools/service.h"
#include "tools/systemctltest.h"
#include "tools/systemdunit.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// systemctl's stand-in logs each call with whether the unit file exists at that moment. Verbs
// named in SYSTEMCTL_FAIL end with code 3; those in SYSTEMCTL_SLOW log their start and take a
// while.
const char* const systemctldouble = R"sh(
unit="$ORVANE_SYSTEMD_UNIT_DIR/orvane_n.service"
state=absent; [ -e "$unit" ] && state=present
case " $SYSTEMCTL_SLOW " in *" $1 "*) echo "$* begins" >> "$SYSTEMCTL_LOG"; sleep 0.3;; esac
echo "$* ($state)" >> "$SYSTEMCTL_LOG"
case " $SYSTEMCTL_FAIL " in *" $1 "*) exit 3;; esac
exit 0
)sh";

struct ServiceTest : test::SystemctlTest {
    ServiceTest() : SystemctlTest(systemctldouble) {}
    Lines calls() const { return test::loglines(log); }
    void forget() const { fs::remove(log); }
};

TEST_F(ServiceTest, InstallWritesTheUnitEnablesAndStarts) {
    installservice();
    EXPECT_EQ(recorder.texts(), (Lines{"服务安装成功！"}));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].title, "提示");
    EXPECT_EQ(recorder.messages[0].icon, Icon::Information);
    EXPECT_EQ(calls(), (Lines{"daemon-reload (present)", "enable orvane_n.service (present)",
                              "start orvane_n.service (present)"}));
    EXPECT_EQ(test::readbytes(unit), systemd::unittext(true));
}

// The lines after the first of a message about a service that does not run: the unit and the
// exact commands, as the account that runs the program types them.
std::string howtostart() {
    const std::string user = geteuid() == 0 ? "" : "--user ";
    return "服务名：orvane_n.service\n"
           "启动服务：systemctl " +
           user +
           "start orvane_n.service\n"
           "查看状态和停止的原因：systemctl " +
           user +
           "status orvane_n.service\n"
           "系统日志：journalctl " +
           user + "-u orvane_n.service";
}

const char* const FailedInstall =
    "服务安装失败！\n"
    "系统没有接受服务的注册：可能缺少管理员权限，或者系统的服务管理没有运行。";
const char* const NothingInstalled = "没有安装服务，不需要卸载。";

// The second installation changes nothing and starts nothing; it says what the state is.
TEST_F(ServiceTest, InstallingTwiceSaysItIsInstalledAndStartsNothingTheSecondTime) {
    installservice();
    const std::string first = test::readbytes(unit);
    forget();
    AppPath = installation.path("elsewhere");
    installservice();
    EXPECT_EQ(recorder.texts(),
              (Lines{"服务安装成功！", "服务已经安装，正在运行，不需要再安装。"}));
    EXPECT_EQ(calls(), (Lines{"is-active orvane_n.service (present)"}));
    EXPECT_EQ(test::readbytes(unit), first);

    // Installed but not running: how to start it and where to see why it stopped.
    test::ScopedEnvironment stopped("SYSTEMCTL_FAIL", "is-active");
    recorder.messages.clear();
    forget();
    installservice();
    EXPECT_EQ(recorder.texts(),
              (Lines{"服务已经安装，但没有在运行，客户端现在连不上。\n" + howtostart()}));
    EXPECT_EQ(calls(), (Lines{"is-active orvane_n.service (present)"}));
}

TEST_F(ServiceTest, FailedEnableSaysSoStartsNothingAndRemovesTheUnit) {
    test::ScopedEnvironment fail("SYSTEMCTL_FAIL", "enable");
    installservice();
    EXPECT_EQ(recorder.texts(), (Lines{FailedInstall}));
    // The second reload makes systemd forget the unit whose file is gone.
    EXPECT_EQ(calls(), (Lines{"daemon-reload (present)", "enable orvane_n.service (present)",
                              "daemon-reload (absent)"}));
    EXPECT_FALSE(test::exists(unit));
    EXPECT_TRUE(test::exists(units));

    // Nothing is left that would make the next try look like a second installation.
    forget();
    test::ScopedEnvironment works("SYSTEMCTL_FAIL", "");
    installservice();
    EXPECT_EQ(recorder.texts(), (Lines{FailedInstall, "服务安装成功！"}));
    EXPECT_TRUE(test::exists(unit));
}

// Success is shown only for a service that was created and started; one that was created but
// did not start says so. Without a running systemd (a container, WSL) reload and start fail
// while enable, which only makes links, succeeds.
TEST_F(ServiceTest, OnlyAStartedServiceIsReportedAsInstalled) {
    const std::string notrunning =
        "服务已经安装，但没有启动成功，客户端现在还连不上。\n" + howtostart();
    const struct {
        const char* failing;
        std::string message;
    } cases[] = {
        {"", "服务安装成功！"},
        {"daemon-reload", "服务安装成功！"},
        {"start", notrunning},
        {"daemon-reload start", notrunning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        test::ScopedEnvironment fail("SYSTEMCTL_FAIL", c.failing);
        recorder.messages.clear();
        forget();
        fs::remove(unit);
        installservice();
        ASSERT_EQ(recorder.texts(), (Lines{c.message}));
        EXPECT_EQ(recorder.messages[0].title, "提示");
        EXPECT_EQ(recorder.messages[0].icon, Icon::Information);
        EXPECT_EQ(calls().back(), "start orvane_n.service (present)");
        EXPECT_TRUE(test::exists(unit));  // installed either way: removing it is up to the user
    }
}

TEST_F(ServiceTest, RemovingWhenAbsentSaysThereIsNothingToRemove) {
    test::ScopedEnvironment fail("SYSTEMCTL_FAIL", "stop");
    unservice();
    EXPECT_EQ(recorder.texts(), (Lines{NothingInstalled}));
    // The stop ran and failed; there was no unit to disable.
    EXPECT_EQ(calls(), (Lines{"stop orvane_n.service (absent)"}));
}

TEST_F(ServiceTest, RemovingARunningServiceWaitsForTheStop) {
    installservice();
    forget();
    test::ScopedEnvironment slow("SYSTEMCTL_SLOW", "stop");
    unservice();
    EXPECT_EQ(recorder.texts(), (Lines{"服务安装成功！", "卸载完毕！"}));
    EXPECT_EQ(calls(), (Lines{"stop orvane_n.service begins", "stop orvane_n.service (present)",
                              "disable orvane_n.service (present)", "daemon-reload (absent)"}));
    EXPECT_FALSE(test::exists(unit));
}

TEST_F(ServiceTest, FailingStopDoesNotStopTheRemoval) {
    installservice();
    forget();
    test::ScopedEnvironment fail("SYSTEMCTL_FAIL", "stop");
    unservice();
    EXPECT_EQ(recorder.texts(), (Lines{"服务安装成功！", "卸载完毕！"}));
    EXPECT_FALSE(test::exists(unit));
}

// The unit stays, and the message says in which state the system has it.
TEST_F(ServiceTest, FailingDisableSaysSoAndKeepsTheUnit) {
    installservice();
    const std::string refused = "\n系统没有接受服务的删除：可能缺少管理员权限。";
    const struct {
        const char* failing;
        std::string message;
    } cases[] = {
        {"disable", "卸载服务失败！服务还在运行。" + refused},
        {"disable is-active", "卸载服务失败！服务已经停止，但还没有删除。" + refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        test::ScopedEnvironment fail("SYSTEMCTL_FAIL", c.failing);
        recorder.messages.clear();
        unservice();
        EXPECT_EQ(recorder.texts(), (Lines{c.message}));
        EXPECT_TRUE(test::exists(unit));
    }
}

TEST_F(ServiceTest, InstallAfterRemovalWorksAgain) {
    installservice();
    unservice();
    installservice();
    EXPECT_EQ(recorder.texts(), (Lines{"服务安装成功！", "卸载完毕！", "服务安装成功！"}));
    EXPECT_TRUE(test::exists(unit));
}

TEST_F(ServiceTest, MissingSystemctlSaysSoAndLeavesNoUnit) {
    test::ScopedEnvironment missing("ORVANE_SYSTEMCTL", installation.path("no-such-systemctl"));
    installservice();
    EXPECT_FALSE(test::exists(unit));
    unservice();
    EXPECT_EQ(recorder.texts(), (Lines{FailedInstall, NothingInstalled}));
}

TEST_F(ServiceTest, UnitFolderIsMadeWhenMissing) {
    test::ScopedEnvironment deeper("ORVANE_SYSTEMD_UNIT_DIR", units + "/a/b");
    installservice();
    EXPECT_TRUE(test::exists(units + "/a/b/orvane_n.service"));
}

}  // namespace
}  // namespace orvane
