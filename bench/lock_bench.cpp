// Four copies of the program save back to back on one access file of about 1.3 MB: how many
// saves are refused for want of the lock, the longest single save (its wait included), and the
// saves per second of all copies together. The copies are the tests' helper lockchild.
//   cmake --build build --target orvane_lock_bench
//   build/bench/orvane_lock_bench [SAVES [COPIES]]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/versions.h"

extern char** environ;

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const int saves = argc > 1 ? std::atoi(argv[1]) : 100;
    const int Copies = argc > 2 ? std::atoi(argv[2]) : 4;
    const fs::path folder =
        fs::temp_directory_path() / ("orvane-lockbench-" + std::to_string(getpid()));
    fs::create_directories(folder / "conf");
    std::ofstream(folder / "conf/passwd", std::ios::binary) << "[users]\r\nalice = a\r\n";
    const std::string authz = orvane::test::largeaccessfile();
    std::ofstream(folder / "conf/authz", std::ios::binary) << authz;

    const std::string go = (folder / "go").string();
    std::vector<pid_t> children;
    for (int i = 0; i < Copies; ++i) {
        std::vector<std::string> arguments = {ORVANE_LOCKCHILD,
                                              "timed",
                                              folder.string(),
                                              "copy" + std::string(1, char('a' + i)) + "x",
                                              std::to_string(saves),
                                              go,
                                              (folder / ("report" + std::to_string(i))).string()};
        std::vector<char*> argv2;
        for (auto& argument : arguments) argv2.push_back(argument.data());
        argv2.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv2[0], nullptr, nullptr, argv2.data(), environ) != 0) {
            std::cerr << "cannot start " << argv2[0] << '\n';
            return 1;
        }
        children.push_back(pid);
    }
    const auto start = std::chrono::steady_clock::now();
    std::ofstream(go) << "";
    int refused = 0;
    long long longest = 0;
    for (int i = 0; i < Copies; ++i) {
        int status = 0;
        waitpid(children[i], &status, 0);
        std::ifstream report(folder / ("report" + std::to_string(i)));
        int failed = 0;
        long long microseconds = 0;
        report >> failed >> microseconds;
        refused += failed;
        longest = std::max(longest, microseconds);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%d copies, %d saves on %zu bytes: refused %d, longest save %.0f ms, %.1f saves/s\n",
        Copies, Copies * saves, authz.size(), refused, longest / 1000.0, Copies * saves / seconds);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return refused == 0 ? 0 : 1;
}
