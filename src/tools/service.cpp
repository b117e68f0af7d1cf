#include "tools/service.h"

#include "config/messages.h"
#include "tools/runner.h"
#include "tools/servicecontrol.h"

namespace orvane {

namespace {

// These run in click handlers, where nothing may escape: a tool that cannot be started
// counts as failed, and the decisions below stay the same.
int outcome(int (*operation)()) {
    try {
        return operation();
    } catch (const StartFailure&) {
        return -1;
    }
}

void notice(const std::string& text) {
    showmessage({text, "提示", Icon::Information});
}

// How to start an installed service by hand and where to read why it stopped.
std::string howtostart() {
    const ServiceCommands help = servicecommands();
    if (help.name.empty())
        return "请检查 svnserve 能否运行，然后手动启动服务，或卸载服务后重新安装。";
    return "服务名：" + help.name + "\n启动服务：" + help.start + "\n查看状态和停止的原因：" +
           help.status + "\n系统日志：" + help.log;
}

}  // namespace

void installservice() {
    if (outcome(createservice) != 0) {
        // Not registered now: say why as far as the system tells, instead of nothing.
        switch (servicestate()) {
            case ServiceState::Running:
                notice("服务已经安装，正在运行，不需要再安装。");
                break;
            case ServiceState::Stopped:
                notice("服务已经安装，但没有在运行，客户端现在连不上。\n" + howtostart());
                break;
            case ServiceState::NotInstalled:
                notice(
                    "服务安装失败！\n"
                    "系统没有接受服务的注册：可能缺少管理员权限，或者系统的服务管理没有运行。");
                break;
        }
        return;
    }
    // Success only for a server that runs: a service that is registered but not started
    // serves nobody, and clients would be refused without a word.
    if (outcome(startservice) == 0)
        notice("服务安装成功！");
    else
        notice("服务已经安装，但没有启动成功，客户端现在还连不上。\n" + howtostart());
}

void unservice() {
    outcome(stopservice);  // not running or not there: the removal goes on
    if (outcome(deleteservice) == 0) {
        notice("卸载完毕！");
        return;
    }
    switch (servicestate()) {
        case ServiceState::NotInstalled:
            notice("没有安装服务，不需要卸载。");
            break;
        case ServiceState::Running:
            notice("卸载服务失败！服务还在运行。\n系统没有接受服务的删除：可能缺少管理员权限。");
            break;
        case ServiceState::Stopped:
            notice(
                "卸载服务失败！服务已经停止，但还没有删除。\n"
                "系统没有接受服务的删除：可能缺少管理员权限。");
            break;
    }
}

ServiceState servicestate() {
    try {
        return queryservice(std::chrono::milliseconds(2000));
    } catch (const StartFailure&) {
        // The manager's tool is missing: nothing can say the service runs.
        return ServiceState::Stopped;
    }
}

}  // namespace orvane
