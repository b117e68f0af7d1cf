/*
 * Carries out the folder steps through the wide Win32 API, converting each path from the ANSI code
 * page first. Looking, creating and moving throw FileError through widepath() and fail(), while
 * the removals and the listing use fromacp() directly and stay silent on failure. No state is kept
 * between calls.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "config/win32text.h"
#include "tools/folders.h"

namespace orvane::detail {

PathKind pathkind(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widepath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // The second code means that a parent folder is absent. Other errors, such as denied
        // access, throw, so they never pass for Missing.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return PathKind::Missing;
        fail(error);
    }
    // A junction or link to a folder counts as something else: nothing is created through it.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::Other;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Folder : PathKind::Other;
}

void makefolder(const std::string& path) {
    const std::wstring name = widepath(path);
    if (CreateDirectoryW(name.c_str(), nullptr)) return;
    // Saved at once, as the next call may overwrite it.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // A plain file of that name gives the same error, so the attributes decide.
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    fail(error);
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when anything is at the target.
void movefolder(const std::string& from, const std::string& to) {
    if (!MoveFileExW(widepath(from).c_str(), widepath(to).c_str(), MOVEFILE_WRITE_THROUGH))
        fail(GetLastError());
}

void removeemptyfolder(const std::string& path) {
    std::wstring name;
    // RemoveDirectoryW refuses a folder that still has contents.
    if (fromacp(path, name)) RemoveDirectoryW(name.c_str());
}

void removefile(const std::string& path) {
    std::wstring name;
    if (fromacp(path, name)) DeleteFileW(name.c_str());
}

std::vector<std::string> subfolders(const std::string& path) {
    std::vector<std::string> names;
    std::wstring pattern;
    if (!fromacp(path + "\\*", pattern)) return names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // Links and junctions are left out, matching what pathkind() calls a Folder.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        std::string bytes;
        // A name without an exact ANSI form is skipped, since its bytes could not lead back to the
        // folder.
        if (toacp(name, bytes)) names.push_back(bytes);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

}  // namespace orvane::detail
