#include <windows.h>

#include <cctype>
#include <string>

#include "config/win32text.h"
#include "tools/foldername.h"

namespace orvane {

namespace {

bool endsindotorspace(const std::string& name) {
    return !name.empty() && (name.back() == '.' || name.back() == ' ');
}

// Windows keeps these device names in every folder, whatever the letter case, and also with
// an extension ("NUL.txt") or trailing spaces before it.
bool isreservedname(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

}  // namespace

FolderNameCheck checkfoldername(const std::string& parent, const std::string& name) {
    if (endsindotorspace(name)) return {FolderNameFault::TrailingDotOrSpace, {}};
    if (isreservedname(name)) return {FolderNameFault::ReservedName, {}};

    // The name the folder really has, as the directory lists it (never the listed spelling
    // that found it, nor an 8.3 short name).
    std::wstring path, wide;
    if (!detail::fromacp(parent + "\\" + name, path) || !detail::fromacp(name, wide)) return {};
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    FindClose(search);
    if (wide == found.cFileName) return {};
    FolderNameCheck check{FolderNameFault::OtherCase, {}};
    if (!detail::toacp(found.cFileName, check.ondisk)) check.ondisk.clear();
    return check;
}

}  // namespace orvane
