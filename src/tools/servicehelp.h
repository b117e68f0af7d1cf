#pragma once

#include <string>

namespace orvane {

// What an administrator types to start the service by hand and to see why it stopped, on this
// platform and for the account the program runs as. Empty texts where there is no service.
struct ServiceHelp {
    std::string name;    // the unit or service: "orvane_n.service", "orvane_n"
    std::string start;   // the command that starts it
    std::string status;  // the command that shows its state and its last words
    std::string log;     // where the system keeps its messages: a command or a place
};
ServiceHelp servicehelp();

}  // namespace orvane
