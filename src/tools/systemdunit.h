#pragma once

#include <string>
#include <vector>

// The pieces of the systemd binding: where the unit lives, what it says, how systemctl is run.
//
// Two environment variables point the binding elsewhere, for tests:
//   ORVANE_SYSTEMD_UNIT_DIR  the folder of the unit file instead of the usual one
//   ORVANE_SYSTEMCTL         the systemctl program to run instead of "systemctl" from PATH
namespace orvane::systemd {

extern const char* const UnitName;  // "orvane_n.service"

// The system's units for root, else the user's: $XDG_CONFIG_HOME/systemd/user, or
// ~/.config/systemd/user when XDG_CONFIG_HOME is unset, empty or not absolute.
std::string defaultunitfolder(bool root, const char* xdgconfighome, const char* home);
std::string unitfolder();  // with the override, for the current user

// A path as one double-quoted word of a unit's command line: backslash and double quote
// escaped, control characters written \xNN, "%" and "$" doubled so systemd expands nothing.
std::string quotedforsystemd(const std::string& path);

// The unit file: svnserve in the foreground serving AppPath's repository root, wanted by the
// system's or the user's default target.
std::string unittext(bool root);

// systemctl with "--user" unless root, then the arguments.
std::vector<std::string> systemctl(bool root, const std::vector<std::string>& arguments);

}  // namespace orvane::systemd
