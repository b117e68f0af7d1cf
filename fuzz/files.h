#pragma once

#include <string>

namespace orvane::fuzz {

// Both configuration files as they are on disk now.
struct Files {
    std::string passwd, authz;
    bool operator==(const Files& other) const {
        return passwd == other.passwd && authz == other.authz;
    }
    bool operator!=(const Files& other) const { return !(*this == other); }
};
Files readfiles();

// Fails the input when the files are no longer `before`: `routine` changed them.
void unchangedby(const char* routine, const Files& before);
// The same when `result` is false: a routine that fails leaves both files as they were.
void unchangedonfailure(bool result, const char* routine, const Files& before);

}  // namespace orvane::fuzz
