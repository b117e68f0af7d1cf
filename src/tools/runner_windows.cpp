#include <windows.h>

#include <algorithm>
#include <string>

#include "config/win32text.h"
#include "tools/runner.h"

namespace orvane {

namespace {

[[noreturn]] void startfailure(DWORD error) {
    throw StartFailure(detail::systemerror(error));
}

// A handle closed on every path.
struct Handle {
    HANDLE value = nullptr;
    Handle() = default;
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void reset() {
        if (value && value != INVALID_HANDLE_VALUE) CloseHandle(value);
        value = nullptr;
    }
};

// Everything until the end of the output; what goes beyond the limit is read and dropped, so
// that a talkative child never blocks on a full pipe.
constexpr std::size_t ErrorLimit = 64 * 1024;

void readall(HANDLE pipe, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        const std::size_t room = ErrorLimit - std::min(into.size(), ErrorLimit);
        into.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    }
}

// The child's error output goes to `errors` when it is given; otherwise the child gets no
// handle of ours at all.
int run(const Command& command, std::string* errors) {
    std::wstring line;
    if (!detail::fromacp(command.windowstext, line)) startfailure(GetLastError());
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    line.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;

    // Capturing: the writing end of a pipe as its error output and the null device as its
    // input and output are the only handles it inherits; the program opens every other handle
    // without inheritance.
    Handle reading, writing, input, output;
    if (errors) {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&reading.value, &writing.value, &inherited, 0) ||
            !SetHandleInformation(reading.value, HANDLE_FLAG_INHERIT, 0))
            startfailure(GetLastError());
        input.value = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherited, OPEN_EXISTING, 0, nullptr);
        output.value = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherited, OPEN_EXISTING, 0, nullptr);
        if (input.value == INVALID_HANDLE_VALUE || output.value == INVALID_HANDLE_VALUE)
            startfailure(GetLastError());
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = input.value;
        startup.hStdOutput = output.value;
        startup.hStdError = writing.value;
    }

    PROCESS_INFORMATION process{};
    // Without capture no handles are inherited: the child gets no console of ours and no
    // open files.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, errors ? TRUE : FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
        startfailure(GetLastError());
    CloseHandle(process.hThread);

    if (errors) {
        // Only the child holds the writing end now, so the output ends when the child does.
        writing.reset();
        input.reset();
        output.reset();
        readall(reading.value, *errors);
    }

    DWORD code = 0;
    const bool ended = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process.hProcess, &code);
    const DWORD error = GetLastError();
    CloseHandle(process.hProcess);
    // Without the child's end there is no exit code to give, and none may be made up.
    if (!ended) startfailure(error);
    // The exit code is a 32-bit value; exit -1 reads back as -1.
    return static_cast<int>(code);
}

}  // namespace

int runhidden(const Command& command) {
    return run(command, nullptr);
}

int runhidden(const Command& command, std::string& errors) {
    errors.clear();
    return run(command, &errors);
}

}  // namespace orvane
