#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Both throw FileError when the file cannot be read.
std::vector<std::string> listusers();  // from PasswdPath
std::vector<std::string> listitems();  // from AuthzPath

// The name one line lists; false when it lists none.
bool listsuser(std::string_view line, std::string& name);
bool listsitem(std::string_view line, std::string& name);

}  // namespace orvane
