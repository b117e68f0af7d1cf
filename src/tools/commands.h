#pragma once

#include <string>

#include "tools/runner.h"

// Built from AppPath and the name at the time of the call. windowstext is the exact Windows
// command line on every platform, argv the POSIX stand-in.
namespace orvane {

Command createrepositoryline(const std::string& name);  // svnadmin create, in the staging folder
Command removerepositoryline(const std::string& name);  // rd /S/Q
Command createserviceline();                            // sc create
Command startserviceline();                             // net start
Command stopserviceline();                              // net stop
Command deleteserviceline();                            // sc delete
Command queryserviceline();                             // sc query

// The same in the staging folder's subfolder `attempt`, which one creation has to itself.
Command createrepositoryline(const std::string& name, const std::string& attempt);
// rd /S/Q of the staging folder, where a creation that was cut short leaves its remains.
Command removestagingline();

}  // namespace orvane
