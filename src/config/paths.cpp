/*
 * Derives the configuration files' paths from AppPath, which must be set before setpaths() runs.
 */
#include "config/paths.h"

namespace orvane {

std::string AppPath, AuthzPath, PasswdPath, CurrentItem, EditUserName;

void setpaths() {
    AuthzPath = apppath("/conf/authz");
    PasswdPath = apppath("/conf/passwd");
}

std::string apppath(const std::string& relative) {
    std::string path = AppPath + relative;
    // Slashes already in AppPath stay as they are.
    for (auto i = AppPath.size(); i < path.size(); ++i)
        if (path[i] == '/') path[i] = PathSeparator;
    return path;
}

}  // namespace orvane
