#include <windows.h>

#include <algorithm>
#include <string>

#include "config/fileerror.h"
#include "config/filesystem.h"
#include "config/paths.h"
#include "config/win32text.h"

namespace orvane {

const char PathSeparator = '\\';

namespace detail {

void (*replacehook)(const char* step) = nullptr;

namespace {

[[noreturn]] void fail(DWORD error) {
    throw FileError(systemerror(error));
}

std::wstring widepath(const std::string& path) {
    std::wstring wide;
    if (!fromacp(path, wide)) fail(GetLastError());
    if (wide.empty()) fail(ERROR_INVALID_NAME);
    return wide;
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    bool close() {
        const bool closed = !valid() || CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// A symbolic link (or junction) is followed, so that its target is replaced and the link
// stays a link. A link whose target is missing cannot be resolved and is a failure.
std::wstring resolvewide(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) fail(GetLastError());
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file.get(), target.data(), static_cast<DWORD>(target.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) fail(GetLastError());
        if (length < target.size()) {
            target.resize(length);
            return target;
        }
        target.resize(length + 1);
    }
}

// A sibling that did not exist before, so that nobody else's file is ever overwritten.
Handle createsibling(const std::wstring& target, std::wstring& temporary) {
    static const wchar_t letters[] =
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long state =
        GetTickCount64() ^ (GetCurrentProcessId() * 0x9E3779B97F4A7C15ull);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        temporary = target + std::wstring(TemporaryMark.begin(), TemporaryMark.end());
        for (std::size_t i = 0; i < TemporaryTail; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            temporary += letters[(state >> 33) % 62];
        }
        Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) return Handle(file.release());
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) fail(error);
    }
    fail(ERROR_FILE_EXISTS);
}

// A writer killed between creating its temporary sibling and moving it leaves the sibling
// behind; under the lock none is in use. Other files of the folder are never touched.
void removeleftovers(const std::wstring& target) {
    const auto cut = target.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? L"" : target.substr(0, cut + 1);
    const std::wstring name = target.substr(folder.size());
    WIN32_FIND_DATAW found;
    const std::wstring pattern =
        target + std::wstring(TemporaryMark.begin(), TemporaryMark.end()) + L"*";
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // The pattern also matches short 8.3 names; only the long name counts.
        if (istemporaryof<wchar_t>(found.cFileName, name))
            DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void writeall(HANDLE file, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const DWORD chunk =
            static_cast<DWORD>((std::min<std::size_t>)(content.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(file, content.data() + done, chunk, &wrote, nullptr)) fail(GetLastError());
        done += wrote;
    }
}

void step(const char* name) {
    if (replacehook) replacehook(name);
}

}  // namespace

std::string resolvelinks(const std::string& path) {
    std::string narrow;
    if (!toacp(resolvewide(widepath(path)), narrow)) fail(GetLastError());
    return narrow;
}

void replacecontent(const std::string& path, const std::string& content) {
    const std::wstring target = resolvewide(widepath(path));
    // A read-only file is not to be replaced; Windows refuses the move over it anyway, but only
    // after the whole new content has been written.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        fail(ERROR_ACCESS_DENIED);

    removeleftovers(target);
    std::wstring temporary;
    Handle file = createsibling(target, temporary);

    // Write and flush the sibling, then move it over the old file. Any failure before the move
    // completes removes the sibling and leaves the old file as it was.
    try {
        step("created");
        writeall(file.get(), content);
        step("written");
        if (!FlushFileBuffers(file.get())) fail(GetLastError());
        step("synced");
        if (!file.close()) fail(GetLastError());
    } catch (...) {
        file.close();
        DeleteFileW(temporary.c_str());
        throw;
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        fail(error);
    }
}

}  // namespace detail
}  // namespace orvane
