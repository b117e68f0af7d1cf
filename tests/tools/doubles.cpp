/*
 * These helpers prepare what a tool run by a test will see, variables and executable scripts, and
 * read back line by line the text files it leaves.
 */
#include "tools/doubles.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "support/testsupport.h"

namespace orvane::test {

ScopedEnvironment::ScopedEnvironment(const std::string& name, const std::string& value)
    : name_(name) {
    const char* old = std::getenv(name.c_str());
    had_ = old != nullptr;
    // The copy is taken before setenv, which may invalidate getenv's pointer. had_ tells an unset
    // variable from an empty one.
    if (had_) old_ = old;
    setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

void writescript(const std::string& path, const std::string& body) {
    writebytes(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

std::vector<std::string> loglines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace orvane::test
