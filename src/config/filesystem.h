#pragma once

#include <string>
#include <string_view>

// The platform's half of the file operations; one source file per platform.
namespace orvane::detail {

// Makes `content` the whole content of the file at `path` without ever leaving a half-written
// file: a sibling temporary file is written, synced and renamed over the old one. A link is
// followed and its target replaced; the old permission bits stay; a new file is owner-only.
// On failure the old file is untouched, the temporary file is gone, and FileError is thrown.
// The caller holds the file's FileLock: temporary siblings that a killed writer left behind
// are removed first.
void replacecontent(const std::string& path, const std::string& content);

// The file that `path` names once symbolic links are followed: what replacecontent replaces
// and beside which FileLock keeps its lock file. Throws FileError.
std::string resolvelinks(const std::string& path);

// Test seam: when set, called at each step of replacecontent ("created", "written",
// "synced"); throwing from it simulates a failure at that step.
extern void (*replacehook)(const char* step);

// Temporary siblings are named "<name>.orvane-tmp-" and six letters or digits, so that a
// leftover can be told from every other file beside it.
inline constexpr std::string_view TemporaryMark = ".orvane-tmp-";
inline constexpr std::size_t TemporaryTail = 6;

template <class Char>
bool istemporaryof(std::basic_string_view<Char> entry, std::basic_string_view<Char> name) {
    if (entry.size() != name.size() + TemporaryMark.size() + TemporaryTail) return false;
    if (entry.substr(0, name.size()) != name) return false;
    for (std::size_t i = 0; i < TemporaryMark.size(); ++i)
        if (entry[name.size() + i] != static_cast<Char>(TemporaryMark[i])) return false;
    for (std::size_t i = entry.size() - TemporaryTail; i < entry.size(); ++i) {
        const Char c = entry[i];
        const bool alnum = (c >= Char('a') && c <= Char('z')) ||
                           (c >= Char('A') && c <= Char('Z')) || (c >= Char('0') && c <= Char('9'));
        if (!alnum) return false;
    }
    return true;
}

}  // namespace orvane::detail
