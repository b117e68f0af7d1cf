#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

// One tool command line in both of its forms.
struct Command {
    std::string windowstext;        // the exact Windows command line
    std::vector<std::string> argv;  // the POSIX stand-in, run without a shell
};

// The command could not be started at all; no exit code can be mistaken for it.
struct StartFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the command with no window and nothing of its output shown, waits for it and gives
// its exit code. Throws StartFailure.
int runhidden(const Command& command);

// The same, but what the command writes to its error output is kept in `errors` (its first
// 64 KiB, as the bytes it wrote), so that a failure can be told with the tool's own reason.
int runhidden(const Command& command, std::string& errors);

// A command run for what it prints: its exit code and its standard output, or that it did not
// end in time, in which case it is killed.
struct Answer {
    int code = -1;
    std::string output;
    bool timedout = false;
};
// Like runhidden, but standard output is kept and the wait ends after `limit`. Throws
// StartFailure.
Answer runcaptured(const Command& command, std::chrono::milliseconds limit);

}  // namespace orvane
