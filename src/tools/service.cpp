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
    outcome(startservice);  // a failed start is not reported
    notice("服务安装成功！");
}

void unservice() {
    outcome(stopservice);  // not running or not there: the removal goes on
    if (outcome(deleteservice) == 0) notice("卸载完毕！");
}

}  // namespace orvane
