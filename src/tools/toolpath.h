#pragma once

#include <string>

namespace orvane {

// The program file of a Subversion tool ("svnadmin", "svnserve"): the one below AppPath in
// backupsys/svn/bin/ when it is there, else the first one on PATH (not on Windows), else the
// path below AppPath all the same, so that running it fails as a missing program.
std::string toolpath(const std::string& tool);

}  // namespace orvane
