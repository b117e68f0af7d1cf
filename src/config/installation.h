#pragma once

#include <stdexcept>
#include <string>
#include <vector>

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

// what() is the system's description of the failure.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Lines end at LF, alone or after CR; a byte-order mark at the start is no line's. Throws
// FileError.
std::vector<std::string> readlines(const std::string& path);
// The whole file as bytes. Throws FileError.
std::string readfile(const std::string& path);
// The same, but a missing file reads as empty.
std::string readfileifany(const std::string& path);
// The file becomes text + CR LF, crash-safe. Throws FileError.
void rewrite(const std::string& path, const std::string& text);
// text and a line end go to the end of the file, on a line of its own, in the file's style
// (CR LF for a new file). Throws FileError.
void append(const std::string& path, const std::string& text);

// Replaces the settings file of repository `name` by a copy of the template, each line
// ended by CR LF. Throws FileError when the template cannot be read or the target written;
// its text names the file, then the system's description.
void copytemplate(const std::string& name);
// The same for the repository in the folder `repository`, wherever it is.
void copytemplateinto(const std::string& repository);

}  // namespace orvane
