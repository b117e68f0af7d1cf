#include "sandbox.h"

#include <stdlib.h>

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

void removeroot() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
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

void putfile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) fail("cannot write " + path);
}

}  // namespace

void makesandbox() {
    std::string folder = tempbase() + "/orvane-fuzz-XXXXXX";
    if (!mkdtemp(folder.data())) fail("cannot make a folder in " + tempbase());
    root = folder;
    std::atexit(removeroot);
    std::error_code error;
    std::filesystem::create_directories(root + "/conf", error);
    if (error) fail("cannot make " + root + "/conf: " + error.message());
    AppPath = root;
    setpaths();
    recordmessages();
}

void putfiles(const std::string& passwd, const std::string& authz) {
    putfile(PasswdPath, passwd);
    putfile(AuthzPath, authz);
}

}  // namespace orvane::fuzz
