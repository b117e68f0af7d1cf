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

void notice(const char* text) {
    showmessage({text, "提示", Icon::Information});
}

}  // namespace

void installservice() {
    if (outcome(createservice) != 0) return;
    // Success only for a server that runs: a service that is registered but not started
    // serves nobody, and clients would be refused without a word.
    if (outcome(startservice) == 0)
        notice("服务安装成功！");
    else
        notice(
            "服务已经安装，但没有启动成功，客户端现在还连不上。\n"
            "请检查 svnserve 能否运行，然后手动启动服务，或卸载服务后重新安装。");
}

void unservice() {
    outcome(stopservice);  // not running or not there: the removal goes on
    if (outcome(deleteservice) == 0) notice("卸载完毕！");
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
