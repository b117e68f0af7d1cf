#pragma once

// Real Subversion tools for tests (POSIX only): a repository made by svnadmin, an svnserve
// on 127.0.0.1 at a free port that lives exactly as long as its object, and the svn client.

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvane::test {

// `svnadmin create PATH`; throws std::runtime_error when it fails.
void createrepository(const std::string& path);

// A running svnserve. The constructor returns once the server accepts connections and throws
// std::runtime_error when it cannot get there; the destructor stops it by its process id.
class SvnServer {
public:
    // svnserve --daemon --foreground --root ROOT
    explicit SvnServer(const std::string& root);
    // Any command line (argv[0] looked up in PATH); the listen options are added at its end.
    explicit SvnServer(const std::vector<std::string>& argv);
    ~SvnServer();
    SvnServer(const SvnServer&) = delete;
    SvnServer& operator=(const SvnServer&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // svn://127.0.0.1:PORT/PATH
    std::string url(const std::string& path) const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

struct SvnResult {
    int exitcode;        // a client killed by a signal gives 128 + the signal
    std::string output;  // standard output and standard error together
};

// Runs any command to its end (argv[0] looked up in PATH); stdin is /dev/null.
SvnResult runtool(const std::vector<std::string>& argv);

// Runs `svn ARGUMENTS... --non-interactive --no-auth-cache --config-dir TEMP`, adding
// `--username/--password` when a username is given; stdin is /dev/null.
SvnResult runsvn(const std::vector<std::string>& arguments, const std::string& username = {},
                 const std::string& password = {});

}  // namespace orvane::test
