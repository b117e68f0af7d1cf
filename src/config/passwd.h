#pragma once

#include <string>

namespace orvane {

// The password of the last line of `name`; empty when there is none or the file cannot be read.
std::string getpassword(const std::string& name);

// Saves (empty deleteflag) or deletes `name`. Shows its own message when it refuses or fails.
bool saveuser(const std::string& name, const std::string& password, const std::string& deleteflag);

}  // namespace orvane
