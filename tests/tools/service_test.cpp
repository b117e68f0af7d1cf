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

struct ServiceTest : ::testing::Test {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    std::string units = installation.path("units");
    std::string unit = units + "/orvane_n.service";
    std::string log = installation.path("systemctl.log");
    test::ScopedEnvironment unitfolder{"ORVANE_SYSTEMD_UNIT_DIR", units};
    test::ScopedEnvironment program{"ORVANE_SYSTEMCTL", installation.path("systemctl")};
    test::ScopedEnvironment logfile{"SYSTEMCTL_LOG", log};

    ServiceTest() { test::writescript(installation.path("systemctl"), systemctldouble); }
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

TEST_F(ServiceTest, InstallingTwiceShowsNothingAndStartsNothingTheSecondTime) {
    installservice();
    const std::string first = test::readbytes(unit);
    forget();
    AppPath = installation.path("elsewhere");
    installservice();
    EXPECT_EQ(recorder.texts(), (Lines{"服务安装成功！"}));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(test::readbytes(unit), first);
}

TEST_F(ServiceTest, FailedEnableShowsNothingStartsNothingAndRemovesTheUnit) {
    test::ScopedEnvironment fail("SYSTEMCTL_FAIL", "enable");
    installservice();
    EXPECT_TRUE(recorder.messages.empty());
    // The second reload makes systemd forget the unit whose file is gone.
    EXPECT_EQ(calls(), (Lines{"daemon-reload (present)", "enable orvane_n.service (present)",
                              "daemon-reload (absent)"}));
    EXPECT_FALSE(test::exists(unit));
    EXPECT_TRUE(test::exists(units));

    // Nothing is left that would make the next try look like a second installation.
    forget();
    test::ScopedEnvironment works("SYSTEMCTL_FAIL", "");
    installservice();
    EXPECT_EQ(recorder.texts(), (Lines{"服务安装成功！"}));
    EXPECT_TRUE(test::exists(unit));
}

// Success is shown only for a service that was created and started; one that was created but
// did not start says so. Without a running systemd (a container, WSL) reload and start fail
// while enable, which only makes links, succeeds.
TEST_F(ServiceTest, OnlyAStartedServiceIsReportedAsInstalled) {
    // It names the unit and the exact commands, as the account that runs the program types them.
    const std::string user = geteuid() == 0 ? "" : "--user ";
    const std::string notrunning =
        "服务已经安装，但没有启动成功，客户端现在还连不上。\n"
        "服务名：orvane_n.service\n"
        "启动服务：systemctl " +
        user +
        "start orvane_n.service\n"
        "查看状态和停止的原因：systemctl " +
        user +
        "status orvane_n.service\n"
        "系统日志：journalctl " +
        user + "-u orvane_n.service";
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

TEST_F(ServiceTest, RemovingWhenAbsentShowsNothing) {
    test::ScopedEnvironment fail("SYSTEMCTL_FAIL", "stop");
    unservice();
    EXPECT_TRUE(recorder.messages.empty());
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

TEST_F(ServiceTest, FailingDisableShowsNothingAndKeepsTheUnit) {
    installservice();
    forget();
    test::ScopedEnvironment fail("SYSTEMCTL_FAIL", "disable");
    unservice();
    EXPECT_EQ(recorder.texts(), (Lines{"服务安装成功！"}));
    EXPECT_TRUE(test::exists(unit));
}

TEST_F(ServiceTest, InstallAfterRemovalWorksAgain) {
    installservice();
    unservice();
    installservice();
    EXPECT_EQ(recorder.texts(), (Lines{"服务安装成功！", "卸载完毕！", "服务安装成功！"}));
    EXPECT_TRUE(test::exists(unit));
}

TEST_F(ServiceTest, MissingSystemctlShowsNothingAndLeavesNoUnit) {
    test::ScopedEnvironment missing("ORVANE_SYSTEMCTL", installation.path("no-such-systemctl"));
    installservice();
    EXPECT_FALSE(test::exists(unit));
    unservice();
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(ServiceTest, UnitFolderIsMadeWhenMissing) {
    test::ScopedEnvironment deeper("ORVANE_SYSTEMD_UNIT_DIR", units + "/a/b");
    installservice();
    EXPECT_TRUE(test::exists(units + "/a/b/orvane_n.service"));
}

}  // namespace
}  // namespace orvane
