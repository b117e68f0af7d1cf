/*
 * Starts the child from a single command line, which quoted builds so that the child's C runtime
 * splits it into the same arguments again. The process handle stays open until the destructor, so
 * wait and kill can use it even after the child has ended.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "config/win32text.h"
#include "support/childprocess.h"

namespace orvane::test {

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::string quoted(const std::string& argument) {
    // An empty argument needs its quotes, or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string result = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes escape only in front of a quote: one backslash and a quote become three
        // backslashes and the quote, while before other characters the run is copied unchanged.
        result.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        result += c;
    }
    // The closing quote comes next, so a run at the end is doubled to keep it from escaping that
    // quote.
    result.append(2 * backslashes, '\\');
    return result + "\"";
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    std::string line;
    for (const auto& argument : arguments) line += (line.empty() ? "" : " ") + quoted(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        // In the form that cmake/wine-test.sh looks for: "... (error 1359)".
        ADD_FAILURE() << "cannot start " << line << ": " << detail::systemerror(GetLastError());
        return;
    }
    CloseHandle(process.hThread);
    process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
    started_ = true;
}

ChildProcess::~ChildProcess() {
    if (started_ && !exitcode_) kill();
    if (started_) CloseHandle(reinterpret_cast<HANDLE>(process_));
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (!started_ || exitcode_) return exitcode_;
    const HANDLE process = reinterpret_cast<HANDLE>(process_);
    if (WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) ADD_FAILURE() << "no exit code: " << GetLastError();
    exitcode_ = static_cast<int>(code);
    return exitcode_;
}

void ChildProcess::kill() {
    if (!started_ || exitcode_) return;
    // TerminateProcess returns before the process is gone, hence the wait; 137 equals 128 + 9, the
    // POSIX result for SIGKILL.
    TerminateProcess(reinterpret_cast<HANDLE>(process_), 137);
    if (!wait(std::chrono::seconds(10))) ADD_FAILURE() << "a killed child did not end";
}

}  // namespace orvane::test
