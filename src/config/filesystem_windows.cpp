#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// A name of our temporary siblings, which the next replacement removes when it is left over.
std::wstring siblingname(const std::wstring& target) {
    static const wchar_t letters[] =
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long state =
        GetTickCount64() ^ (GetCurrentProcessId() * 0x9E3779B97F4A7C15ull);
    std::wstring name = target + std::wstring(TemporaryMark.begin(), TemporaryMark.end());
    for (std::size_t i = 0; i < TemporaryTail; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        name += letters[(state >> 33) % 62];
    }
    return name;
}

// A sibling that did not exist before, so that nobody else's file is ever overwritten.
Handle createsibling(const std::wstring& target, std::wstring& temporary) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        temporary = siblingname(target);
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

// Longer than the lazy updates of a file's times on any Windows file system, in 100 ns units.
constexpr std::int64_t Tick = 200'000;
// Longer than the pause of a program that writes a file in place in a few pieces.
constexpr std::int64_t Quiet = 200'000;

std::int64_t ticks(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

std::int64_t now() {
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    return ticks(time);
}

FileState stateof(const BY_HANDLE_FILE_INFORMATION& info) {
    FileState state;
    state.exists = true;
    state.device = info.dwVolumeSerialNumber;
    state.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    state.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    state.modified = ticks(info.ftLastWriteTime);
    state.recent = now() - state.modified < Tick;
    return state;
}

[[noreturn]] void refuseodd(const std::string& path, const char* kind) {
    throw FileRefused(
        path + owntext(std::string("：这不是普通文件，而是") + kind + "，程序不读取也不替换它"));
}

[[noreturn]] void refuselarge(const std::string& path, std::uint64_t size) {
    throw FileRefused(path + owntext("：文件太大（" + std::to_string(size) +
                                     " 字节），程序只读取不超过 1 GiB 的文件"));
}

// Folders are told by their attributes: opening one as a file fails with "access denied".
void refusefolder(const std::string& path, const std::wstring& wide) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        refuseodd(path, "文件夹");
}

// Pipes, consoles and devices (NUL, COM1) are no files to read or replace.
void refusenondisk(const std::string& path, HANDLE file) {
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_PIPE) refuseodd(path, "命名管道");
    if (type != FILE_TYPE_DISK) refuseodd(path, "设备");
}

bool readall(HANDLE file, std::string& content, std::uint64_t limit) {
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) fail(GetLastError());
        if (got == 0) return true;
        if (content.size() + got > limit) return false;
        content.append(buffer, got);
    }
}

class LocalMemory {
public:
    ~LocalMemory() {
        if (memory) LocalFree(memory);
    }
    PSECURITY_DESCRIPTOR memory = nullptr;
};

// The new file gets the old one's owner, group, access list (protected from inheritance or not,
// as it was) and attributes before it is moved into place, so that the move alone changes the
// file and a crash leaves one or the other, never neither. An owner that this account may not
// give a file to is refused before anything is moved.
void keepsecurity(const std::wstring& target, const std::string& narrow,
                  const std::wstring& temporary) {
    constexpr SECURITY_INFORMATION What =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    PSID owner = nullptr, group = nullptr;
    PACL dacl = nullptr;
    LocalMemory old;
    // A file system without security (FAT) has nothing to keep.
    if (GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT, What, &owner, &group, &dacl, nullptr,
                              &old.memory) != ERROR_SUCCESS ||
        !old.memory)
        return;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(old.memory, &control, &revision);
    PSID mine = nullptr;
    LocalMemory fresh;
    GetNamedSecurityInfoW(temporary.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &mine,
                          nullptr, nullptr, nullptr, &fresh.memory);
    SECURITY_INFORMATION set =
        GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const bool sameowner = owner && mine && EqualSid(owner, mine);
    if (owner && !sameowner) set |= OWNER_SECURITY_INFORMATION;
    std::wstring name = temporary;
    const DWORD result = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, set,
                                               sameowner ? nullptr : owner, group, dacl, nullptr);
    if (result == ERROR_SUCCESS) return;
    if (!sameowner && (result == ERROR_INVALID_OWNER || result == ERROR_ACCESS_DENIED ||
                       result == ERROR_PRIVILEGE_NOT_HELD))
        throw FileRefused(narrow +
                          owntext("：替换后无法保持文件的所有者（程序的账户不能把文件交给它），"
                                  "因此没有写入"));
    fail(result);
}

void keepattributes(const std::wstring& target, const std::wstring& temporary) {
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & Kept)) return;
    if (!SetFileAttributesW(temporary.c_str(), attributes & Kept)) fail(GetLastError());
}

// As on POSIX: a file written just before it was read gets a tick of quiet, then its bytes count.
bool unchanged(const std::wstring& target, const std::string& narrow, const ReadState& read) {
    if (read.state.recent) {
        const std::int64_t quiet = read.state.modified + Quiet - now();
        if (quiet > 0) Sleep(static_cast<DWORD>((std::min)(quiet, Quiet) / 10'000 + 1));
    }
    Handle file(CreateFileW(target.c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) fail(error);
        return !read.state.exists;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.get(), &info)) fail(GetLastError());
    if (!read.state.exists || !stateof(info).same(read.state)) return false;
    if (!read.state.recent) return true;
    FileState again;
    return readcontent(narrow, false, &again) == read.content && again.same(read.state);
}

}  // namespace

std::string owntext(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    // Characters the code page lacks become question marks rather than no text at all.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                            bytes, nullptr, nullptr);
    return text;
}

void refuseoddfile(const std::string& target, bool folderisodd) {
    const std::wstring wide = widepath(target);
    if (folderisodd) refusefolder(target, wide);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    Handle file(CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) refusenondisk(target, file.get());
}

// ReplaceFileW hands the new file the old one's owner and security descriptor itself.
void refuseforeignowner(const std::string&) {}

void readcontent(const std::string& path, std::string& content, bool missingisempty,
                 FileState* state) {
    content.clear();
    const std::wstring wide = widepath(path);
    refusefolder(path, wide);
    // Others may read, write and replace the file meanwhile, as with the C library's fopen.
    Handle file(CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        if (missingisempty && missing) {
            if (state) *state = FileState{};
            return;
        }
        // A missing file reads as it did through the C library, with its text.
        if (missing) throw FileError(std::strerror(ENOENT));
        fail(error);
    }
    refusenondisk(path, file.get());
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.get(), &info)) fail(GetLastError());
    FileState now = stateof(info);
    if (now.size > MaxFileSize) refuselarge(path, now.size);
    if (now.recent && writtenbyus(now)) now.recent = false;
    if (state) *state = now;
    content.reserve(static_cast<std::size_t>(now.size));
    if (!readall(file.get(), content, MaxFileSize)) refuselarge(path, MaxFileSize + 1);
}

std::string resolvelinks(const std::string& path) {
    std::string narrow;
    if (!toacp(resolvewide(widepath(path)), narrow)) fail(GetLastError());
    return narrow;
}

// Windows has no call that only starts writing a file's bytes out (FlushFileBuffers waits for
// all of them): it takes no head start.
void HeadStart::write(std::string_view) {
    stopped_ = true;
}

void HeadStart::drop() {
    stopped_ = true;
}

void replacecontent(const std::string& path, const std::string& content, const ReadState* read,
                    HeadStart*) {
    const std::wstring target = resolvewide(widepath(path));
    std::string narrow;
    if (!toacp(target, narrow)) fail(GetLastError());
    // A read-only file is not to be replaced; Windows refuses the move over it anyway, but only
    // after the whole new content has been written.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (!existed && GetLastError() != ERROR_FILE_NOT_FOUND &&
        GetLastError() != ERROR_PATH_NOT_FOUND)
        fail(GetLastError());
    if (existed && (attributes & FILE_ATTRIBUTE_READONLY)) fail(ERROR_ACCESS_DENIED);
    if (existed) refuseoddfile(narrow);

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
        if (existed) {
            keepsecurity(target, narrow, temporary);
            keepattributes(target, temporary);
        }
        step("checked");
        if (read && !unchanged(target, narrow, *read))
            throw ChangedMeanwhile(narrow + owntext("：读取之后，另一个程序修改了这个文件"));
    } catch (...) {
        file.close();
        DeleteFileW(temporary.c_str());
        throw;
    }
    // A reader of another process (svnserve, another copy listing the users, a virus scanner)
    // may have the file open for a moment, and Windows then refuses to replace it: try again
    // for a little while before giving up.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            break;
        const DWORD error = GetLastError();
        const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (busy && attempt < 100) {
            Sleep(10);
            continue;
        }
        DeleteFileW(temporary.c_str());
        fail(error);
    }
    Handle after(CreateFileW(target.c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (after.valid() && GetFileInformationByHandle(after.get(), &info))
        rememberwritten(stateof(info));
}

}  // namespace detail
}  // namespace orvane
