#pragma once

#include <string>
#include <vector>

namespace orvane {

// Both throw FileError when the file cannot be read.
// Every account of PasswdPath once, as svnserve tells them apart (names without regard to the
// case of ASCII letters), in the order of their first lines, spelt as their last lines.
std::vector<std::string> listusers();
// The same from these bytes of the password file, as read already.
std::vector<std::string> listusersof(const std::string& content);
std::vector<std::string> listitems();  // from AuthzPath

}  // namespace orvane
