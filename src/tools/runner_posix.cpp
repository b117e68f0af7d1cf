#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

}  // namespace

int runhidden(const Command& command) {
    if (command.argv.empty() || command.argv.front().empty())
        throw StartFailure("no program to run on this platform");

    SpawnSettings settings;
    for (int fd = 0; fd <= 2; ++fd) {
        const int error = posix_spawn_file_actions_addopen(&settings.actions, fd, "/dev/null",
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
    posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    closeonexecabovestandard();

    std::vector<char*> argv;
    for (const auto& argument : command.argv) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child;
    // glibc reports a program that cannot be executed here, not as an exit code of the child.
    const int error = posix_spawnp(&child, argv[0], &settings.actions, &settings.attributes,
                                   argv.data(), environ);
    if (error != 0) startfailure(command.argv.front(), error);

    int status;
    while (waitpid(child, &status, 0) < 0) {
        // The child did start, so this is no start failure; its outcome is simply unknown.
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

}  // namespace orvane
