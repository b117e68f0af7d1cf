#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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

Answer runcaptured(const Command& command, std::chrono::milliseconds limit) {
    std::wstring line;
    if (!detail::fromacp(command.windowstext, line)) startfailure(GetLastError());
    line.push_back(L'\0');

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    Handle reader, writer;
    if (!CreatePipe(&reader.value, &writer.value, &inheritable, 0)) startfailure(GetLastError());
    SetHandleInformation(reader.value, HANDLE_FLAG_INHERIT, 0);

    // Only the pipe's end is inherited, nothing else of ours.
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    HANDLE inherited[] = {writer.value};
    const bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                  inherited, sizeof inherited, nullptr, nullptr);
    // The error is read first; the pipe closes only as the failure is thrown.
    if (!listed) startfailure(GetLastError());

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = nullptr;
    startup.StartupInfo.hStdOutput = writer.value;
    startup.StartupInfo.hStdError = nullptr;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                        nullptr, &startup.StartupInfo, &process);
    const DWORD starterror = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    writer.reset();
    if (!started) startfailure(starterror);
    CloseHandle(process.hThread);

    Answer answer;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto drain = [&] {
        DWORD available = 0;
        while (PeekNamedPipe(reader.value, nullptr, 0, nullptr, &available, nullptr) &&
               available > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(reader.value, buffer,
                          available < sizeof buffer ? available : sizeof buffer, &got, nullptr) ||
                got == 0)
                return;
            answer.output.append(buffer, got);
        }
    };
    // The pipe is read while waiting, so that a child that writes much never blocks on it.
    for (;;) {
        drain();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            answer.timedout = true;
            break;
        }
        const DWORD step = left.count() < 10 ? static_cast<DWORD>(left.count()) : 10;
        if (WaitForSingleObject(process.hProcess, step) == WAIT_OBJECT_0) break;
    }
    if (answer.timedout) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 1000);
    } else {
        drain();
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code)) answer.code = static_cast<int>(code);
    }
    CloseHandle(process.hProcess);
    return answer;
}

}  // namespace orvane
