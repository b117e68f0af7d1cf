/*
 * Starts the child with posix_spawn and collects its end with waitpid. Once exitcode_ is set, wait
 * and kill no longer touch the pid, because the system may give a reaped pid to another process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "support/childprocess.h"

extern char** environ;

namespace orvane::test {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // These pointers lead into `arguments`, which outlives the spawn call; the null pointer after
    // them marks the end of the list.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        ADD_FAILURE() << "cannot start " << arguments[0] << ": " << std::strerror(error);
        return;
    }
    process_ = pid;
    started_ = true;
}

ChildProcess::~ChildProcess() {
    if (started_ && !exitcode_) kill();
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (!started_ || exitcode_) return exitcode_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(static_cast<pid_t>(process_), &status, WNOHANG);
        if (ended == static_cast<pid_t>(process_)) {
            // A death by signal becomes 128 plus the signal's number, as shells report it:
            // SIGKILL, 9, gives 137.
            exitcode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitcode_;
        }
        if (ended < 0 && errno != EINTR) {
            ADD_FAILURE() << "waitpid: " << std::strerror(errno);
            exitcode_ = -1;
            return exitcode_;
        }
        // Tested only after waitpid, so a zero timeout still polls once.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ChildProcess::kill() {
    if (!started_ || exitcode_) return;
    ::kill(static_cast<pid_t>(process_), SIGKILL);
    // The wait also reaps the child, so no zombie stays behind.
    if (!wait(std::chrono::seconds(10))) ADD_FAILURE() << "a killed child did not end";
}

}  // namespace orvane::test
