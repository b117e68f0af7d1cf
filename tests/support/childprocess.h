#pragma once

// A helper program that a test starts for what has to happen in another process: holding a
// lock, saving at the same time, being killed part-way.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

class ChildProcess {
public:
    // arguments[0] is the program's path. A start that fails is a test failure.
    explicit ChildProcess(const std::vector<std::string>& arguments);
    // A child that still runs is killed: no test leaves a process behind.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return started_; }
    // Its exit code once it has ended within `timeout`; nothing while it still runs.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Ends it at once, as a crash or a kill from outside would (SIGKILL, TerminateProcess),
    // and waits for the end.
    void kill();

private:
    std::intptr_t process_ = 0;  // the pid, or the process handle
    bool started_ = false;
    std::optional<int> exitcode_;
};

}  // namespace orvane::test
