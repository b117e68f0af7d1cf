#pragma once

#include <string>

namespace orvane {

// Why a repository's listed name does not name its folder on disk exactly: Windows drops
// trailing dots and spaces, ignores letter case and keeps device names (CON, NUL, COM1, ...)
// for itself, so a listed "Keep." or "keep" names the folder "Keep" of another repository.
enum class FolderNameFault {
    None,
    TrailingDotOrSpace,  // "Keep." or "Keep ": Windows takes it for "Keep"
    ReservedName,        // CON, PRN, AUX, NUL, COM0-9, LPT0-9, with or without an extension
    OtherCase,           // a folder of this name in another letter case exists: `ondisk`
};

struct FolderNameCheck {
    FolderNameFault fault = FolderNameFault::None;
    std::string ondisk;  // OtherCase: the folder's real name, as the system reads it
};

// Whether `name` in the folder `parent` would name exactly the folder of that name and no
// other one. None where names are taken byte for byte (POSIX), and on Windows when no folder
// of another spelling answers to it.
FolderNameCheck checkfoldername(const std::string& parent, const std::string& name);

// The reason for a window's message, in the program's language (UTF-8), empty for None; for
// OtherCase the folder's real name `ondisk` follows it.
std::string foldernamereason(const FolderNameCheck& check);

}  // namespace orvane
