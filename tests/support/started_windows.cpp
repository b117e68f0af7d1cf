// Part of every Windows test program: the file named by ORVANE_STARTED is made before any
// test runs, so that cmake/wine-test.sh can tell a program that Wine never started from a
// test that failed.
#include <cstdio>
#include <cstdlib>

namespace {

const bool started = [] {
    if (const char* path = std::getenv("ORVANE_STARTED"))
        if (std::FILE* file = std::fopen(path, "wb")) std::fclose(file);
    return true;
}();

}  // namespace
