#pragma once

#include <string>

namespace orvane {

void installservice();
void unservice();

enum class ServiceState { NotInstalled, Stopped, Running };
// Windows: sc query orvane_n; Linux: the unit file and systemctl [--user] is-active.
// Bounded in time: a query that does not answer within two seconds counts as Stopped.
ServiceState servicestate();

// What the administrator runs to start the service and to see why it stopped, for the
// window's message; all empty where the platform has no service this program installs.
struct ServiceCommands {
    std::string name;    // the unit or service: "orvane_n.service", "orvane_n"
    std::string start;   // "systemctl --user start orvane_n.service", "net start orvane_n"
    std::string status;  // "systemctl --user status orvane_n.service", "sc query orvane_n"
    std::string log;     // "journalctl --user -u orvane_n.service", "eventvwr.msc"
};
ServiceCommands servicecommands();

}  // namespace orvane
