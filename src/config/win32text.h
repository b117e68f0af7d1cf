#pragma once

#include <windows.h>

#include <string>

#include "config/fileerror.h"

// Text conversions and failures at the edge of the Win32 API, shared by the Windows bindings.
namespace orvane::detail {

// Our texts and paths are bytes in the ANSI code page; the wide API wants UTF-16. Bytes that
// are no text in that code page give an empty result and ERROR_NO_UNICODE_TRANSLATION, so a
// mangled path can never name another file.
inline bool fromacp(const std::string& bytes, std::wstring& wide) {
    wide.clear();
    if (bytes.empty()) return true;
    const int size = static_cast<int>(bytes.size());
    const int length =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(),
                               length) == length;
}

// Back to the ANSI code page; false (ERROR_NO_UNICODE_TRANSLATION) when a character has no
// exact counterpart there, so that no look-alike ever names another file.
inline bool toacp(const std::wstring& wide, std::string& bytes) {
    bytes.clear();
    if (wide.empty()) return true;
    const int size = static_cast<int>(wide.size());
    BOOL lossy = FALSE;
    // A UTF-8 code page has no lossy conversion and refuses the question.
    BOOL* const askloss = GetACP() == CP_UTF8 ? nullptr : &lossy;
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length =
        WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, nullptr, askloss);
    if (length <= 0 || lossy) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(length));
    return WideCharToMultiByte(CP_ACP, flags, wide.data(), size, bytes.data(), length, nullptr,
                               nullptr) == length;
}

// The system's description of an error code in the ANSI code page, the encoding of every
// FileError text (strerror's too), followed by the code: "... cannot find the file ... (error 2)".
inline std::string systemerror(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string description;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
        if (size > 0) {
            description.resize(static_cast<std::size_t>(size));
            WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), description.data(), size,
                                nullptr, nullptr);
        }
    }
    if (text) LocalFree(text);
    while (!description.empty() &&
           (description.back() == '\n' || description.back() == '\r' || description.back() == ' '))
        description.pop_back();
    if (description.empty()) description = "Unknown error";
    return description + " (error " + std::to_string(error) + ")";
}

// A failed call of the file API, in the system's words.
[[noreturn]] inline void fail(DWORD error) {
    throw FileError(systemerror(error));
}

// A path for the wide API. An empty one names no file, whatever the call would make of it.
inline std::wstring widepath(const std::string& path) {
    std::wstring wide;
    if (!fromacp(path, wide)) fail(GetLastError());
    if (wide.empty()) fail(ERROR_INVALID_NAME);
    return wide;
}

}  // namespace orvane::detail
