#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/configfile.h"

namespace orvane {

// Why svnserve would refuse a configuration file, found the way svnserve 1.14 reads it.
struct Fault {
    std::size_t line = 0;  // 1-based number of the offending line; 0 for the file as a whole
    std::string text;      // that line's bytes, without its line end
    std::string reason;    // what is wrong, in Chinese (UTF-8)
};

// The first thing in an access file that makes svnserve refuse the whole file.
std::optional<Fault> authzfault(std::string_view content);
std::optional<Fault> authzfault(const ConfigFile& file);
// The same for a password file; a file without a [users] section counts, since every login
// then fails.
std::optional<Fault> passwdfault(std::string_view content);
std::optional<Fault> passwdfault(const ConfigFile& file);

}  // namespace orvane
