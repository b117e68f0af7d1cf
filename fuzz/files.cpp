/*
 * Compares the two configuration files by their whole content, read afresh from disk at each
 * check, so the caller must take its snapshot before the call under test.
 */
#include "files.h"

#include <fstream>
#include <iterator>

#include "config/installation.h"
#include "failure.h"

namespace orvane::fuzz {

namespace {

std::string readall(const std::string& path) {
    // Binary mode keeps line ends as they are, so a CR LF turned into LF counts as a change.
    std::ifstream file(path, std::ios::binary);
    if (!file) fail("cannot read back " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

Files readfiles() {
    return {readall(PasswdPath), readall(AuthzPath)};
}

void unchangedby(const char* routine, const Files& before) {
    if (readfiles() != before) fail(std::string(routine) + " changed a file");
}

void unchangedonfailure(bool result, const char* routine, const Files& before) {
    if (!result && readfiles() != before)
        fail(std::string(routine) + " returned false but changed a file");
}

}  // namespace orvane::fuzz
