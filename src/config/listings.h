#pragma once

#include <string>
#include <vector>

namespace orvane {

// Both throw FileError when the file cannot be read.
std::vector<std::string> listusers();  // from PasswdPath
std::vector<std::string> listitems();  // from AuthzPath

}  // namespace orvane
