#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/runner.h"

extern char** environ;

namespace orvane {

namespace {

// posix_spawn has no portable "close everything else", so every descriptor above the standard
// three is marked close-on-exec before the child starts; the program itself does not exec.
void closeonexecabovestandard() {
    DIR* folder = opendir("/dev/fd");
    if (folder) {
        const int own = dirfd(folder);
        std::vector<int> open;
        while (const dirent* entry = readdir(folder)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (*end == '\0' && end != entry->d_name && fd > 2 && fd != own)
                open.push_back(int(fd));
        }
        closedir(folder);
        for (int fd : open) {
            const int flags = fcntl(fd, F_GETFD);
            if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
        return;
    }
    // No listing of open descriptors: try them all.
    const long limit = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

struct SpawnSettings {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

[[noreturn]] void startfailure(const std::string& program, int error) {
    throw StartFailure(program + ": " + std::strerror(error));
}

// Both ends of a pipe, closed on every path.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() = default;
    ~Pipe() {
        close(0);
        close(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void close(int end) {
        if (ends[end] >= 0) ::close(ends[end]);
        ends[end] = -1;
    }
};

// Everything until the end of the output; what goes beyond the limit is read and dropped, so
// that a talkative child never blocks on a full pipe.
constexpr std::size_t ErrorLimit = 64 * 1024;

void readall(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        const std::size_t room = ErrorLimit - std::min(into.size(), ErrorLimit);
        into.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    }
}

// Starts the command with its standard files on /dev/null, except that `into` becomes its
// descriptor `as` (1 or 2) when it is given; in a process group of its own when `grouped`, so
// that it can be stopped with its children.
pid_t spawn(const Command& command, int into, int as, bool grouped) {
    if (command.argv.empty() || command.argv.front().empty())
        throw StartFailure("no program to run on this platform");

    SpawnSettings settings;
    for (int fd = 0; fd <= 2; ++fd) {
        const int error = fd == as && into >= 0
                              ? posix_spawn_file_actions_adddup2(&settings.actions, into, fd)
                              : posix_spawn_file_actions_addopen(&settings.actions, fd, "/dev/null",
                                                                 fd == 0 ? O_RDONLY : O_WRONLY, 0);
        if (error != 0) startfailure(command.argv.front(), error);
    }
    // The child starts with no blocked signals and default handlers, whatever the program set.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&settings.attributes, &signals);
    sigfillset(&signals);
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&settings.attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (grouped) {
        posix_spawnattr_setpgroup(&settings.attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&settings.attributes, flags);

    closeonexecabovestandard();

    std::vector<char*> argv;
    for (const auto& argument : command.argv) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child;
    // glibc reports a program that cannot be executed here, not as an exit code of the child.
    const int error = posix_spawnp(&child, argv[0], &settings.actions, &settings.attributes,
                                   argv.data(), environ);
    if (error != 0) startfailure(command.argv.front(), error);
    return child;
}

// The child's end as an exit code: 128 + the signal when a signal ended it.
int exitcodeof(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// A pipe whose ends the program itself does not pass on.
void openpipe(Pipe& pipe, const Command& command) {
    if (::pipe(pipe.ends) != 0)
        startfailure(command.argv.empty() ? std::string() : command.argv.front(), errno);
    for (int end : pipe.ends) fcntl(end, F_SETFD, FD_CLOEXEC);
}

// The child's error output goes to `errors` when it is given, else to /dev/null like the rest.
int run(const Command& command, std::string* errors) {
    if (command.argv.empty() || command.argv.front().empty())
        throw StartFailure("no program to run on this platform");

    Pipe pipe;
    if (errors) openpipe(pipe, command);
    const pid_t child = spawn(command, errors ? pipe.ends[1] : -1, 2, false);

    if (errors) {
        // Only the child may hold the writing end now, so the output ends when the child does.
        pipe.close(1);
        readall(pipe.ends[0], *errors);
    }

    int status;
    while (waitpid(child, &status, 0) < 0) {
        // The child did start, so this is no start failure; its outcome is simply unknown.
        if (errno != EINTR) return -1;
    }
    return exitcodeof(status);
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
    Pipe pipe;
    openpipe(pipe, command);
    const pid_t child = spawn(command, pipe.ends[1], 1, true);
    pipe.close(1);

    Answer answer;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Output until the pipe closes; a grandchild that keeps it open cannot hold the wait
    // beyond the deadline either.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            answer.timedout = true;
            break;
        }
        pollfd ready{pipe.ends[0], POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) {
            answer.timedout = polled == 0;
            break;
        }
        char buffer[4096];
        const ssize_t got = read(pipe.ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.output.append(buffer, static_cast<std::size_t>(got));
    }
    pipe.close(0);

    // The end of the output is not the end of the child: that wait is bounded as well. What is
    // still running at the deadline is stopped, children and all, and its answer does not count.
    int status = 0;
    auto stop = [&] {
        kill(-child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        answer.timedout = true;
        return answer;
    };
    if (answer.timedout) return stop();
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0 && errno == EINTR) continue;
        if (ended < 0) return answer;  // the outcome is unknown
        if (std::chrono::steady_clock::now() >= deadline) return stop();
        usleep(2000);
    }
    answer.code = exitcodeof(status);
    return answer;
}

}  // namespace orvane
