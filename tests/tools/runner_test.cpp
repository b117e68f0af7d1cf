// runhidden on POSIX: exit codes, signals, start failures, order, and what the child inherits.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.h"
#include "tools/doubles.h"
#include "tools/runner.h"

namespace orvane {
namespace {

// Wraps a script as an argument vector for /bin/sh. The text member stays empty because on POSIX
// the vector names the program and its arguments. The tests observe the child mainly through the
// script's exit code, where 0 means that its checks held.
Command shell(const std::string& script) {
    return {"", {"/bin/sh", "-c", script}};
}

TEST(Runner, ExitCodesComeBackUnchanged) {
    for (int code : {0, 1, 2, 255}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(runhidden(shell("exit " + std::to_string(code))), code);
    }
}

TEST(Runner, ArgumentsReachTheProgramAsTheyAre) {
    // No shell splits or expands them: spaces, quotes and $ arrive untouched.
    const std::vector<std::string> arguments = {"a b", "\"q\"", "$HOME", "*", ""};
    // The count catches an argument that was split or dropped: "a b" must stay one, and the empty
    // last one must still arrive.
    std::string script = "[ $# -eq 5 ]";
    // For i = 0 this adds && [ "$1" = 'a b' ]. The expected text stands in single quotes, so no
    // entry of the list may contain one.
    for (std::size_t i = 0; i < arguments.size(); ++i)
        script += " && [ \"$" + std::to_string(i + 1) + "\" = '" + arguments[i] + "' ]";
    // The word after the script becomes $0. Without the extra "sh", "a b" would take that place
    // and $# would be 4.
    Command command{"", {"/bin/sh", "-c", script, "sh"}};
    command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(runhidden(command), 0);
}

TEST(Runner, ChildKilledByASignalIsAFailure) {
    for (const char* signal : {"KILL", "TERM", "SEGV"}) {
        SCOPED_TRACE(signal);
        // $$ is the shell's own process id, so the child itself dies by the signal instead of
        // exiting.
        const int code = runhidden(shell(std::string("kill -") + signal + " $$"));
        EXPECT_NE(code, 0);
        EXPECT_GT(code, 128);
    }
}

TEST(Runner, ProgramThatCannotStartIsAStartFailure) {
    test::TempInstallation folder;
    const std::string notexecutable = folder.path("data.txt");
    test::writebytes(notexecutable, "not a program\n");
    // With no execute bit set for anyone, starting the file fails even when the tests run as root.
    chmod(notexecutable.c_str(), 0644);
    const std::vector<Command> commands = {
        {"", {"orvane-no-such-program-anywhere"}},
        {"", {folder.path("missing/program")}},
        {"", {notexecutable}},
        {"", {folder.root()}},
        {"", {}},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.argv.empty() ? "(no argument vector)" : command.argv.front());
        EXPECT_THROW(runhidden(command), StartFailure);
    }
}

TEST(Runner, CommandsRunStrictlyOneAfterTheOther) {
    test::TempInstallation folder;
    const std::string log = folder.path("log");
    // The pause leaves time for a call that returned too early to show: the log would then hold
    // just first-begins.
    EXPECT_EQ(runhidden(shell("echo first-begins >> '" + log +
                              "'; sleep 0.3; echo first-ends >> '" + log + "'")),
              0);
    // The first child has ended before runhidden returned.
    EXPECT_EQ(test::loglines(log), (std::vector<std::string>{"first-begins", "first-ends"}));
    EXPECT_EQ(runhidden(shell("echo second >> '" + log + "'")), 0);
    EXPECT_EQ(test::loglines(log),
              (std::vector<std::string>{"first-begins", "first-ends", "second"}));
}

TEST(Runner, StandardStreamsAreTheNullDevice) {
    if (access("/proc/self/fd", F_OK) != 0) GTEST_SKIP() << "no /proc here";
    for (int fd = 0; fd <= 2; ++fd) {
        SCOPED_TRACE(fd);
        // $$ remains the id of the shell even inside $(...), so the link read is the shell's
        // descriptor and not that of readlink, whose own output is a pipe.
        EXPECT_EQ(runhidden(shell("[ \"$(readlink /proc/$$/fd/" + std::to_string(fd) +
                                  ")\" = /dev/null ]")),
                  0);
    }
}

TEST(Runner, NoDescriptorIsInherited) {
    if (access("/proc/self/fd", F_OK) != 0) GTEST_SKIP() << "no /proc here";
    // An inheritable descriptor of this process, as a library might leave one open.
    const int opened = open("/dev/null", O_RDONLY);
    ASSERT_GE(opened, 0);
    const int high = dup2(opened, 57);
    ASSERT_EQ(high, 57);
    // dup2 leaves close-on-exec off in the copy, so 57 would reach the child unless the runner
    // prevents it.
    ASSERT_EQ(fcntl(high, F_GETFD) & FD_CLOEXEC, 0);
    const std::string fds = std::to_string(opened) + " 57";
    // The closing exit 0 is needed: when the last descriptor is absent, the loop itself ends with
    // the failed test's status.
    EXPECT_EQ(runhidden(shell("for fd in " + fds +
                              "; do [ -e /proc/$$/fd/$fd ] && exit 1; done; exit 0")),
              0);
    // This process still has both.
    EXPECT_GE(fcntl(opened, F_GETFD), 0);
    // Closing must happen on the child's side alone; the caller's descriptors stay usable.
    EXPECT_GE(fcntl(high, F_GETFD), 0);
    close(opened);
    close(high);
}

// The capturing form: the error output comes back as written, the rest stays on /dev/null,
// and nothing else changes.
TEST(Runner, CapturedErrorOutputComesBackAsWritten) {
    const struct {
        const char* what;
        std::string script, errors;
        int code;
    } cases[] = {
        {"nothing", "exit 0", "", 0},
        {"a line and an exit code", "echo 'svnadmin: E000017: boom' >&2; exit 1",
         "svnadmin: E000017: boom\n", 1},
        {"standard output is not captured", "echo out; printf 'err' >&2", "err", 0},
        {"bytes as they are", "printf '\\344\\270\\255\\r\\n' >&2; exit 7", "\xe4\xb8\xad\r\n", 7},
        {"killed", "echo before >&2; kill -KILL $$", "before\n", 128 + 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old content proves that the string is replaced, not appended to, even when the child
        // writes nothing.
        std::string errors = "left from before";
        EXPECT_EQ(runhidden(shell(c.script), errors), c.code);
        EXPECT_EQ(errors, c.errors);
    }
    if (access("/proc/self/fd", F_OK) == 0) {
        std::string errors;
        // Descriptor 2 is left out because this form captures it.
        EXPECT_EQ(runhidden(shell("[ \"$(readlink /proc/$$/fd/0)\" = /dev/null ] && "
                                  "[ \"$(readlink /proc/$$/fd/1)\" = /dev/null ]"),
                            errors),
                  0);
    }
}

// A talkative tool neither blocks on a full pipe nor fills the memory.
TEST(Runner, CapturedErrorOutputIsBounded) {
    std::string errors;
    // Of the 1000000 bytes written, the first check below expects 65536 to be kept, so 934464 are
    // dropped without changing the exit code.
    EXPECT_EQ(runhidden(shell("head -c 1000000 /dev/zero | tr '\\0' x >&2; exit 3"), errors), 3);
    EXPECT_EQ(errors.size(), 64u * 1024u);
    EXPECT_EQ(errors.find_first_not_of('x'), std::string::npos);
}

TEST(Runner, CapturingFormStillReportsAStartFailure) {
    std::string errors;
    EXPECT_THROW(runhidden({"", {"orvane-no-such-program-anywhere"}}, errors), StartFailure);
}

}  // namespace
}  // namespace orvane
