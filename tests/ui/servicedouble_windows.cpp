#include <windows.h>

#include <string>
#include <vector>

#include "servicedouble.h"

namespace orvane::uitest {

namespace {

// What the service manager holds of orvane_n: its command line, or nothing.
struct Stored {
    bool exists = false;
    std::wstring command;
    DWORD start = 0;
};

Stored stored() {
    Stored result;
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return result;
    if (SC_HANDLE service = OpenServiceW(manager, L"orvane_n", SERVICE_QUERY_CONFIG)) {
        DWORD needed = 0;
        QueryServiceConfigW(service, nullptr, 0, &needed);
        std::vector<unsigned char> buffer(needed);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
        result.exists = true;
        if (needed && QueryServiceConfigW(service, config, needed, &needed)) {
            result.command = config->lpBinaryPathName ? config->lpBinaryPathName : L"";
            result.start = config->dwStartType;
        }
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return result;
}

// Left over from an interrupted run: removed through the manager itself.
void removeleftover() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return;
    if (SC_HANDLE service = OpenServiceW(manager, L"orvane_n", DELETE)) {
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

std::wstring wide(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str()).toStdWString();
}

}  // namespace

ServiceDouble::ServiceDouble(const test::TempInstallation& installation)
    : installation_(installation) {
    removeleftover();
}

ServiceDouble::~ServiceDouble() {
    removeleftover();
}

// svnserve.exe is not installed: the service is registered but does not start, and the
// message says how to start it by hand.
QString ServiceDouble::installedmessage() const {
    return QString::fromUtf8(
        "服务已经安装，但没有启动成功，客户端现在还连不上。\n"
        "服务名：orvane_n\n启动服务：net start orvane_n\n查看状态和停止的原因：sc query "
        "orvane_n\n系统日志：eventvwr.msc");
}

bool ServiceDouble::installed() const {
    const Stored service = stored();
    const std::string& root = installation_.root();
    return service.exists && service.start == SERVICE_AUTO_START &&
           service.command == wide("\"" + root + "\\backupsys\\svn\\bin\\svnserve.exe\" " +
                                   "--service -r \"" + root + "\\backupsys\\svnroot\"");
}

bool ServiceDouble::removed() const {
    return !stored().exists;
}

}  // namespace orvane::uitest
