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
// rd /S/Q of one attempt's folder in the staging folder, where a creation that was cut short
// leaves its remains. One at a time: a killed program's removal may go on after it, and must
// never take the folder of the creation that runs now.
Command removestagingline(const std::string& attempt);

}  // namespace orvane
