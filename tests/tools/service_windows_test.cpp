// The service lines run for real by sc against the service control manager, checked by asking
// the manager itself. Exit codes of Wine's sc and net differ from Windows' (a second create
// gives 1, not 1073), so the tests look at the stored service, and only at zero or not.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/installation.h"
#include "config/win32text.h"
#include "support/testsupport.h"
#include "tools/commands.h"
#include "tools/runner.h"
#include "tools/service.h"
#include "tools/servicecontrol.h"
#include "tools/servicequery.h"

namespace orvane {
namespace {

struct ServiceHandle {
    SC_HANDLE handle;
    explicit ServiceHandle(SC_HANDLE h) : handle(h) {}
    ~ServiceHandle() {
        if (handle) CloseServiceHandle(handle);
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
};

struct StoredService {
    bool exists = false;
    std::wstring binarypath;
    DWORD starttype = 0, servicetype = 0;
};

StoredService stored() {
    StoredService result;
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    EXPECT_NE(manager.handle, nullptr) << GetLastError();
    if (!manager.handle) return result;
    ServiceHandle service(OpenServiceW(manager.handle, L"orvane_n", SERVICE_QUERY_CONFIG));
    if (!service.handle) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
        return result;
    }
    DWORD needed = 0;
    QueryServiceConfigW(service.handle, nullptr, 0, &needed);
    std::vector<unsigned char> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (!QueryServiceConfigW(service.handle, config, needed, &needed)) {
        ADD_FAILURE() << "QueryServiceConfigW: " << detail::systemerror(GetLastError());
        return result;
    }
    result.exists = true;
    result.binarypath = config->lpBinaryPathName ? config->lpBinaryPathName : L"";
    result.starttype = config->dwStartType;
    result.servicetype = config->dwServiceType;
    return result;
}

// Left over from an interrupted run: removed through the manager, not through our lines.
void removeleftover() {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    ServiceHandle service(manager.handle ? OpenServiceW(manager.handle, L"orvane_n", DELETE)
                                         : nullptr);
    if (service.handle) DeleteService(service.handle);
}

std::wstring wide(const std::string& text) {
    std::wstring result;
    EXPECT_TRUE(detail::fromacp(text, result));
    return result;
}

class Service : public ::testing::Test {
protected:
    void SetUp() override {
        removeleftover();
        ASSERT_FALSE(stored().exists);
        AppPath = installation.root() + "\\Svn Server";
        setpaths();
        expectedpath =
            wide("\"" + AppPath + "\\backupsys\\svn\\bin\\svnserve.exe\" --service -r \"" +
                 AppPath + "\\backupsys\\svnroot\"");
    }
    void TearDown() override { removeleftover(); }

    test::TempInstallation installation;
    std::wstring expectedpath;
};

TEST_F(Service, CreateLineStoresCommandLineAndAutomaticStartDeleteLineRemoves) {
    runhidden(createserviceline());
    const StoredService created = stored();
    ASSERT_TRUE(created.exists);
    EXPECT_EQ(created.binarypath, expectedpath);
    EXPECT_EQ(created.starttype, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(created.servicetype, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));

    runhidden(deleteserviceline());
    EXPECT_FALSE(stored().exists);
}

TEST_F(Service, BindingCreatesOnceAndDeletesOnce) {
    EXPECT_EQ(createservice(), 0);
    EXPECT_NE(createservice(), 0);  // it exists already
    EXPECT_TRUE(stored().exists);
    EXPECT_EQ(deleteservice(), 0);
    EXPECT_FALSE(stored().exists);
    EXPECT_NE(deleteservice(), 0);  // nothing left to delete
}

// The handlers: svnserve.exe is not installed, so the service is created but does not start,
// and the message says so; removing it stops what is not running and deletes it.
TEST_F(Service, HandlersInstallAndRemove) {
    test::MessageRecorder recorder;
    installservice();
    EXPECT_TRUE(stored().exists);
    EXPECT_EQ(stored().binarypath, expectedpath);
    installservice();  // the second creation fails: nothing shown, nothing started
    unservice();
    EXPECT_FALSE(stored().exists);
    unservice();  // nothing to remove: nothing shown
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].text,
              "服务已经安装，但没有启动成功，客户端现在还连不上。\n"
              "请检查 svnserve 能否运行，然后手动启动服务，或卸载服务后重新安装。");
    EXPECT_EQ(recorder.messages[1].text, "卸载完毕！");
    for (const auto& message : recorder.messages) {
        EXPECT_EQ(message.title, "提示");
        EXPECT_EQ(message.icon, Icon::Information);
    }
}

// The state as sc reports it: svnserve.exe is not installed, so a created service stays stopped.
TEST_F(Service, StateFollowsCreationAndDeletion) {
    EXPECT_EQ(servicestate(), ServiceState::NotInstalled);
    ASSERT_EQ(createservice(), 0);
    EXPECT_EQ(servicestate(), ServiceState::Stopped);
    EXPECT_NE(startservice(), 0);
    EXPECT_EQ(servicestate(), ServiceState::Stopped);
    ASSERT_EQ(deleteservice(), 0);
    EXPECT_EQ(servicestate(), ServiceState::NotInstalled);
    const auto commands = servicecommands();
    EXPECT_EQ(commands.name, "orvane_n");
    EXPECT_EQ(commands.start, "net start orvane_n");
}

// sc's own words for a service that runs: the event log's.
TEST(ServiceQuery, ARunningServiceAsScReportsIt) {
    const auto answer = runcaptured({"sc query eventlog", {}}, std::chrono::seconds(30));
    ASSERT_FALSE(answer.timedout);
    EXPECT_NE(answer.output.find("STATE"), std::string::npos) << answer.output;
    EXPECT_EQ(statefromsc(answer), ServiceState::Running) << answer.output;
}

}  // namespace
}  // namespace orvane
