#include <unistd.h>

#include "tools/servicehelp.h"
#include "tools/systemdunit.h"

namespace orvane {

ServiceHelp servicehelp() {
    // A user unit is driven and logged by the user's own systemd instance.
    const std::string user = geteuid() == 0 ? "" : "--user ";
    const std::string unit = systemd::UnitName;
    return {unit, "systemctl " + user + "start " + unit, "systemctl " + user + "status " + unit,
            "journalctl " + user + "-u " + unit};
}

}  // namespace orvane
