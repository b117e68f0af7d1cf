#include "sandbox.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "config/installation.h"
#include "failure.h"

namespace orvane::fuzz {

namespace {

std::string root;

const std::string Prefix = "orvane-fuzz-";

void removeroot() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
}

// A process that crashed never ran its exit handler: its folder ("orvane-fuzz-PID-...") goes
// once no process of that number runs any more.
void removeleftovers(const std::string& base) {
    std::error_code error;
    if (!std::filesystem::is_directory("/proc/self", error)) return;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, Prefix.size(), Prefix) != 0) continue;
        const auto dash = name.find('-', Prefix.size());
        const std::string pid = name.substr(Prefix.size(), dash - Prefix.size());
        if (dash == std::string::npos || pid.empty() ||
            pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ignored;
        if (!std::filesystem::exists("/proc/" + pid, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

// ORVANE_FUZZ_TMPDIR first: scripts/fuzz points it at a folder that it removes at the end, so
// that the folder of a process that crashed (and so never ran its exit handler) goes too.
std::string tempbase() {
    const char* chosen = std::getenv("ORVANE_FUZZ_TMPDIR");
    if (chosen && *chosen) return chosen;
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

}  // namespace

void makesandbox() {
    const std::string base = tempbase();
    removeleftovers(base);
    std::string folder = base + "/" + Prefix + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(folder.data())) fail("cannot make a folder in " + base);
    root = folder;
    std::atexit(removeroot);
    std::error_code error;
    std::filesystem::create_directories(root + "/conf", error);
    if (error) fail("cannot make " + root + "/conf: " + error.message());
    AppPath = root;
    setpaths();
    recordmessages();
}

void removesandbox() {
    removeroot();
}

void putfile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) fail("cannot write " + path);
    // Finished files, as an administrator leaves them: a file written a moment ago makes every
    // save wait a little for its writer.
    std::error_code ignored;
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1), ignored);
}

void putfiles(const std::string& passwd, const std::string& authz) {
    putfile(PasswdPath, passwd);
    putfile(AuthzPath, authz);
}

}  // namespace orvane::fuzz
