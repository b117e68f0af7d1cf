// Commands run for their output, with a bound on the wait.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/runner.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

Command shell(const std::string& script) {
    return {"", {"/bin/sh", "-c", script}};
}

TEST(Runcaptured, KeepsStandardOutputAndTheExitCode) {
    const auto answer = runcaptured(shell("printf 'one\\ntwo'; echo hidden >&2; exit 7"), 10s);
    EXPECT_FALSE(answer.timedout);
    EXPECT_EQ(answer.code, 7);
    EXPECT_EQ(answer.output, "one\ntwo");
}

TEST(Runcaptured, KeepsALargeOutputWhole) {
    const auto answer = runcaptured(shell("head -c 1000000 /dev/zero"), 20s);
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.output, std::string(1000000, '\0'));
}

TEST(Runcaptured, StopsWaitingAtTheLimit) {
    const struct {
        const char* what;
        const char* script;
    } cases[] = {
        {"a child that never ends", "echo started; sleep 30"},
        {"a child that closes its output and goes on", "exec >/dev/null; sleep 30"},
        {"a grandchild that keeps the output open", "sleep 30 & echo left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const auto answer = runcaptured(shell(c.script), 300ms);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_TRUE(answer.timedout);
    }
}

// What a command left running at the deadline is stopped with it.
TEST(Runcaptured, StopsTheCommandsChildrenAtTheLimit) {
    const auto answer = runcaptured(shell("sleep 30 & echo $!; wait"), 300ms);
    ASSERT_TRUE(answer.timedout);
    const pid_t grandchild = static_cast<pid_t>(std::atol(answer.output.c_str()));
    ASSERT_GT(grandchild, 0);
    // The grandchild's state letter from /proc, or `unread` when there is none to read.
    const auto stateof = [grandchild](char unread) {
        const std::string state = "/proc/" + std::to_string(grandchild) + "/stat";
        std::FILE* file = std::fopen(state.c_str(), "r");
        char status = unread;
        if (file) {
            if (std::fscanf(file, "%*d %*s %c", &status) != 1) status = unread;
            std::fclose(file);
        }
        return status;
    };
    // Gone, or a zombie of init's at most: signal 0 finds no live process to stop.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (kill(grandchild, 0) == 0 && std::chrono::steady_clock::now() < until) {
        if (stateof('?') == 'Z') break;
    }
    // A process that is gone has no state to read: that counts as stopped.
    EXPECT_EQ(stateof('Z'), 'Z');
}

TEST(Runcaptured, AProgramThatCannotStartThrows) {
    EXPECT_THROW(runcaptured({"", {"/nonexistent/program"}}, 1s), StartFailure);
    EXPECT_THROW(runcaptured({"sc query orvane_n", {}}, 1s), StartFailure);
}

}  // namespace
}  // namespace orvane
