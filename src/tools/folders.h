#pragma once

#include <string>
#include <vector>

#include "config/fileerror.h"

// The platform's half of the folder steps of a repository's creation; one source file per
// platform. Errors throw FileError with the system's description.
namespace orvane::detail {

enum class PathKind { Missing, Folder, Other };
PathKind pathkind(const std::string& path);

// A folder that exists already is fine.
void makefolder(const std::string& path);

// Renames the folder `from` to `to` in one step, and never over anything at `to`.
void movefolder(const std::string& from, const std::string& to);

// Both do nothing when there is nothing to remove, and report nothing: what stays is cleared
// by the next creation.
void removeemptyfolder(const std::string& path);

// The names of the folders directly in `path`; none when it cannot be read.
std::vector<std::string> subfolders(const std::string& path);
void removefile(const std::string& path);

}  // namespace orvane::detail
