/*
 * Works out where the unit file belongs, composes its text and builds the argument list that runs
 * systemctl. Nothing here writes a file or starts a program; callers do that with the results.
 * Folder, text and command each depend on whether the account is root, so callers must use the
 * same answer for all of them, or the unit lands where that systemctl does not look.
 */
#include "tools/systemdunit.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "config/installation.h"
#include "tools/toolpath.h"

namespace orvane::systemd {

const char* const UnitName = "orvane_n.service";

namespace {

bool isset(const char* value) {
    return value && *value;
}

// The path is resolved against the current folder and tidied without following links:
// "/a/./b/../c" becomes "/a/c". If that fails, it comes back unchanged.
std::string absolute(const std::string& path) {
    std::error_code error;
    const auto full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

}  // namespace

std::string defaultunitfolder(bool root, const char* xdgconfighome, const char* home) {
    if (root) return "/etc/systemd/system";
    if (isset(xdgconfighome) && xdgconfighome[0] == '/')
        return std::string(xdgconfighome) + "/systemd/user";
    return std::string(isset(home) ? home : "") + "/.config/systemd/user";
}

std::string unitfolder() {
    if (const char* folder = std::getenv("ORVANE_SYSTEMD_UNIT_DIR"); isset(folder)) return folder;
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the home folder in the user's password entry.
    if (!isset(home))
        if (const passwd* entry = getpwuid(geteuid())) home = entry->pw_dir;
    return defaultunitfolder(geteuid() == 0, std::getenv("XDG_CONFIG_HOME"), home);
}

std::string quotedforsystemd(const std::string& path) {
    std::string word = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up do not count as below 0x20 where char is signed.
    // A tab becomes \x09.
    for (unsigned char c : path) {
        if (c == '\\' || c == '"') {
            word += '\\';
            word += char(c);
        } else if (c == '%' || c == '$') {
            word += char(c);
            word += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            word += escaped;
        } else {
            word += char(c);
        }
    }
    return word + "\"";
}

std::string unittext(bool root) {
    return "[Unit]\n"
           "Description=Orvane Subversion server (svnserve)\n"
           "After=network.target\n"
           "\n"
           "[Service]\n"
           "ExecStart=" +
           quotedforsystemd(absolute(toolpath("svnserve"))) + " --daemon --foreground --root " +
           quotedforsystemd(absolute(apppath("/backupsys/svnroot"))) +
           "\n"
           "\n"
           "[Install]\n"
           "WantedBy=" +
           (root ? "multi-user.target" : "default.target") + "\n";
}

std::vector<std::string> systemctl(bool root, const std::vector<std::string>& arguments) {
    const char* program = std::getenv("ORVANE_SYSTEMCTL");
    // The program comes first: without root, {"start", "x"} becomes systemctl --user start x.
    std::vector<std::string> argv{isset(program) ? program : "systemctl"};
    if (!root) argv.push_back("--user");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

}  // namespace orvane::systemd
