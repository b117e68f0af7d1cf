/*
 * Finds the program file for a tool, trying the installation's folder first and then the folders
 * on PATH. The file checks take error codes, so a path that cannot be examined counts as no
 * program file instead of throwing. A path comes back even when neither search finds anything.
 */
#include "tools/toolpath.h"

#include <cstdlib>
#include <filesystem>

#include "config/installation.h"

namespace orvane {

namespace {

namespace fs = std::filesystem;

bool isprogramfile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool isexecutable(const fs::path& path) {
    std::error_code error;
    const auto any = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return isprogramfile(path) && (fs::status(path, error).permissions() & any) != fs::perms::none;
}

// PATH is the POSIX fallback only; Windows uses the installation's own tools.
std::string frompath(const std::string& file) {
    if (PathSeparator == '\\') return {};
    const char* variable = std::getenv("PATH");
    std::string path = variable ? variable : "";
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = path.find(':', start);
        // For the last entry colon is npos, and substr stops at the end of the text. "/a::/b"
        // gives "/a", "" and "/b".
        const std::string folder = path.substr(start, colon - start);
        // An empty entry means the current folder; never look there for a tool.
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = folder + "/" + file;
            if (isexecutable(candidate)) return candidate;
        }
        if (colon == std::string::npos) return {};
        start = colon + 1;
    }
}

}  // namespace

std::string toolpath(const std::string& tool) {
    const std::string file = tool + ORVANE_EXECUTABLE_SUFFIX;
    const std::string bundled = apppath("/backupsys/svn/bin/" + file);
    // Only a regular file is required here, so a bundled tool without execute permission still
    // wins over PATH.
    if (isprogramfile(bundled)) return bundled;
    const std::string found = frompath(file);
    return found.empty() ? bundled : found;
}

}  // namespace orvane
