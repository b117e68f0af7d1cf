/*
 * Opens the ".lock" file beside a configuration file and takes or gives up one-byte range locks on
 * it. openlockfile comes first and yields the handle that the other functions work on, until
 * closelockfile ends its use. Neither attempt to lock waits: a byte held elsewhere gives false, so
 * that waiting and trying again are the caller's part, while other errors go to fail().
 */
#include <windows.h>

#include <string>

#include "config/fileerror.h"
#include "config/filesystem.h"
#include "config/lockfile.h"
#include "config/win32text.h"

namespace orvane::detail {

LockFile openlockfile(const std::string& path) {
    const std::string target = resolvelinks(path);
    refuseoddfile(target, false);
    LockFile file{0, {}, target + ".lock"};
    const std::wstring wide = widepath(file.path);
    // Everybody may open it meanwhile: the lock is on its first byte, not on the handle.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) fail(GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        // Taken before CloseHandle, which may overwrite the thread's last error.
        const DWORD error = GetLastError();
        CloseHandle(handle);
        fail(error);
    }
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    // Two paths that reach the same lock file get the same text: volume 7 with index 0 and 42
    // gives "7:0:42".
    file.identity = std::to_string(info.dwVolumeSerialNumber) + ":" +
                    std::to_string(info.nFileIndexHigh) + ":" + std::to_string(info.nFileIndexLow);
    return file;
}

bool trylock(std::intptr_t handle) {
    OVERLAPPED start{};
    if (LockFileEx(reinterpret_cast<HANDLE>(handle),
                   LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
    fail(error);
}

void closelockfile(std::intptr_t handle) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

// The lock is the first byte of the lock file, the places in the queue the bytes after it.
bool trygate(std::intptr_t handle, int place) {
    OVERLAPPED second{};
    // `place` must be at least 1: offset 0 is the byte that trylock takes.
    second.Offset = static_cast<DWORD>(place);
    if (LockFileEx(reinterpret_cast<HANDLE>(handle),
                   LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &second))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
    fail(error);
}

void releasegate(std::intptr_t handle, int place) {
    OVERLAPPED second{};
    second.Offset = static_cast<DWORD>(place);
    // Offset and length must match what trygate locked, or the byte stays locked.
    UnlockFileEx(reinterpret_cast<HANDLE>(handle), 0, 1, 0, &second);
}

}  // namespace orvane::detail
