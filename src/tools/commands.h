#pragma once

#include <string>

#include "tools/runner.h"

// Built from AppPath and the name at the time of the call. windowstext is the exact Windows
// command line on every platform, argv the POSIX stand-in.
namespace orvane {

Command createrepositoryline(const std::string& name);  // svnadmin create
Command removerepositoryline(const std::string& name);  // rd /S/Q
Command createserviceline();                            // sc create
Command startserviceline();                             // net start
Command stopserviceline();                              // net stop
Command deleteserviceline();                            // sc delete
Command queryserviceline();                             // sc query

}  // namespace orvane
