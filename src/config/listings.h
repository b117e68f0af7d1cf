#pragma once

#include <string>
#include <vector>

namespace orvane {

// Both throw FileError when the file cannot be read.
std::vector<std::string> listusers();  // from PasswdPath
std::vector<std::string> listitems();  // from AuthzPath

// The name one line lists, for callers that already hold the lines; empty when none.
bool listsuser(const std::string& line, std::string& name);
bool listsitem(const std::string& line, std::string& name);

}  // namespace orvane
