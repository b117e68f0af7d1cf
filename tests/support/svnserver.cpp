/*
 * Runs Subversion's command-line programs for tests and keeps a server process on a loopback port.
 * One helper starts every child process: tools run to their end with their output captured, while
 * the server stays in the background with its output discarded. The server's constructor returns
 * only after a connection has succeeded, so clients can use its URL at once, and the destructor
 * ends the process. A tool's non-zero exit is handed back as a result, except when creating a
 * repository, where it throws.
 */
#include "support/svnserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace orvane::test {

namespace {

// The error number is a parameter because posix_spawnp returns its error instead of setting errno,
// and a close before the throw may overwrite errno.
std::runtime_error systemerror(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

// Starts argv with stdin on /dev/null, stdout and stderr on `outputfd` (or /dev/null when -1).
pid_t spawn(const std::vector<std::string>& argv, int outputfd) {
    // The pointers refer to argv's own strings, so argv must stay unchanged until the spawn
    // returns. The null entry marks the end of the list.
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputfd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputfd, 1);
        posix_spawn_file_actions_adddup2(&actions, outputfd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw systemerror("cannot start " + argv[0], error);
    return pid;
}

// Follows the shell's convention for signals: a child killed by SIGKILL (9) gives 137.
int exitcodeof(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 255;
}

int waitfor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw systemerror("waitpid", errno);
    return exitcodeof(status);
}

// Runs argv to its end; its output is captured.
SvnResult run(const std::vector<std::string>& argv) {
    int pipefds[2];
    if (pipe(pipefds) != 0) throw systemerror("pipe", errno);
    // Only the child's dup2 copies survive the spawn.
    fcntl(pipefds[0], F_SETFD, FD_CLOEXEC);
    fcntl(pipefds[1], F_SETFD, FD_CLOEXEC);
    pid_t pid;
    try {
        pid = spawn(argv, pipefds[1]);
    } catch (...) {
        close(pipefds[0]);
        close(pipefds[1]);
        throw;
    }
    // The parent must drop its write end, or the read below would never see end of file. Reading
    // comes before waiting, since a child that fills the pipe blocks until someone reads it.
    close(pipefds[1]);
    SvnResult result{0, {}};
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipefds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipefds[0]);
    result.exitcode = waitfor(pid);
    return result;
}

// A port that was free a moment ago: bound to port 0, read back, released.
int freeport() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw systemerror("socket", errno);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        close(fd);
        throw systemerror("bind", error);
    }
    close(fd);
    return ntohs(address.sin_port);
}

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Polls for up to five seconds after SIGTERM, then forces the end with SIGKILL. The child has been
// reaped afterwards, so the caller must not use the pid again.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitfor(pid);
}

}  // namespace

void createrepository(const std::string& path) {
    const auto result = run({"svnadmin", "create", path});
    if (result.exitcode != 0)
        throw std::runtime_error("svnadmin create " + path + " failed: " + result.output);
}

// With --foreground the spawned process remains the server itself, so its pid can be watched and
// stopped.
SvnServer::SvnServer(const std::string& root)
    : SvnServer(std::vector<std::string>{"svnserve", "--daemon", "--foreground", "--root", root}) {}

SvnServer::SvnServer(const std::vector<std::string>& argv) {
    // Another process may take the port between the probe and the server's bind; then the
    // server ends at once and another port is tried.
    int lastexit = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeport();
        auto command = argv;
        // Appended to whatever the caller passed, so the program must understand svnserve's listen
        // options.
        command.insert(command.end(),
                       {"--listen-host", "127.0.0.1", "--listen-port", std::to_string(port_)});
        pid_ = spawn(command, -1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status;
            // Checked before the probe: if another process took the port, a connection could
            // succeed there although this server has ended.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                lastexit = exitcodeof(status);
                pid_ = -1;
                break;
            }
            if (accepts(port_)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The destructor does not run when the constructor throws, so the process that is still
        // running must be stopped here.
        if (pid_ > 0) {
            stop(pid_);
            pid_ = -1;
            throw std::runtime_error(argv[0] + " did not accept connections within 10 seconds");
        }
    }
    throw std::runtime_error(argv[0] +
                             " ended at start-up on five ports in a row, last with exit code " +
                             std::to_string(lastexit));
}

SvnServer::~SvnServer() {
    // After a failed start pid_ is -1, and kill with -1 would signal every process the user may
    // signal.
    if (pid_ > 0) stop(pid_);
}

std::string SvnServer::url(const std::string& path) const {
    return "svn://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

SvnResult runtool(const std::vector<std::string>& argv) {
    return run(argv);
}

SvnResult runsvn(const std::vector<std::string>& arguments, const std::string& username,
                 const std::string& password) {
    // A fresh configuration directory for each call keeps the user's own settings and stored
    // passwords out of the test. mkdtemp fills in the X's in place, so the string must be
    // writable.
    std::string configdir = (fs::temp_directory_path() / "orvane-svn-XXXXXX").string();
    if (!mkdtemp(configdir.data())) throw systemerror("mkdtemp", errno);

    std::vector<std::string> argv{"svn"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.insert(argv.end(), {"--non-interactive", "--no-auth-cache", "--config-dir", configdir});
    // With an empty user name the password is ignored too.
    if (!username.empty())
        argv.insert(argv.end(), {"--username", username, "--password", password});

    SvnResult result{0, {}};
    try {
        result = run(argv);
    } catch (...) {
        // The overload with an error code does not throw for a failed removal, so the original
        // exception reaches the caller.
        std::error_code ignored;
        fs::remove_all(configdir, ignored);
        throw;
    }
    std::error_code ignored;
    fs::remove_all(configdir, ignored);
    return result;
}

}  // namespace orvane::test
