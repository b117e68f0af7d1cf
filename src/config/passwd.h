#pragma once

#include <string>

namespace orvane {

// The password of the last line of `name`; empty when there is none or the file cannot be read.
std::string getpassword(const std::string& name);

// Whether svnserve takes two password-file names for one user: it compares them without
// regard to the case of ASCII letters.
bool sameusername(const std::string& a, const std::string& b);

// Saves (empty deleteflag) or deletes `name`. Shows its own message when it refuses or fails.
bool saveuser(const std::string& name, const std::string& password, const std::string& deleteflag);

}  // namespace orvane
