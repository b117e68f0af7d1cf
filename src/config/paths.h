#pragma once

#include <string>

// Where things are: the program's folder and the files and names the windows work on.
namespace orvane {

// Folder of the program, without a trailing separator. main() sets it; tests set their own.
extern std::string AppPath;
extern std::string AuthzPath, PasswdPath, CurrentItem, EditUserName;

// The separator of the platform's paths: a backslash on Windows, a slash elsewhere.
extern const char PathSeparator;

// AuthzPath and PasswdPath from AppPath.
void setpaths();

// AppPath followed by a relative part written with slashes ("/conf/authz"), each slash
// turned into the platform's separator.
std::string apppath(const std::string& relative);

}  // namespace orvane
