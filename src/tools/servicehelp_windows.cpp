#include "tools/servicehelp.h"

namespace orvane {

ServiceHelp servicehelp() {
    // The service control manager writes why a service stopped to the System log.
    return {"orvane_n", "net start orvane_n", "sc query orvane_n",
            "事件查看器（eventvwr.msc）→ Windows 日志 → 系统"};
}

}  // namespace orvane
