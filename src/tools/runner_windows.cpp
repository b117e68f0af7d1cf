#include <windows.h>

#include <string>

#include "config/win32text.h"
#include "tools/runner.h"

namespace orvane {

namespace {

[[noreturn]] void startfailure(DWORD error) {
    throw StartFailure(detail::systemerror(error));
}

}  // namespace

int runhidden(const Command& command) {
    std::wstring line;
    if (!detail::fromacp(command.windowstext, line)) startfailure(GetLastError());
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    line.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    // No handles are inherited: the child gets no console of ours and no open files.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
        startfailure(GetLastError());
    CloseHandle(process.hThread);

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

}  // namespace orvane
