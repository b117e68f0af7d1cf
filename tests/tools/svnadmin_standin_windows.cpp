// Stands in for Subversion's svnadmin.exe, which Debian has no Windows build of, so that the
// repository operations run their real command line under Windows. "create --fs-type fsfs
// FOLDER" makes a repository-shaped folder; a folder that exists already is refused, as
// svnadmin refuses it; any other command line is a usage error. Failures are told on the error
// output as svnadmin tells them; ORVANE_STANDIN_FAIL makes it fail with that text.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool writefile(const std::string& path, const char* text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool wrote = std::fputs(text, file) >= 0;
    return std::fclose(file) == 0 && wrote;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[1], "create") != 0 ||
        std::strcmp(argv[2], "--fs-type") != 0 || std::strcmp(argv[3], "fsfs") != 0)
        return 2;
    const std::string folder = argv[4];
    if (const char* fail = std::getenv("ORVANE_STANDIN_FAIL")) {
        std::fprintf(stderr, "svnadmin: E000112: %s\n", fail);
        return 1;
    }
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
        std::fprintf(stderr, "svnadmin: E000183: Can't create directory '%s'\n", folder.c_str());
        return 1;
    }
    for (const char* sub : {"\\conf", "\\db", "\\hooks", "\\locks"})
        if (!CreateDirectoryA((folder + sub).c_str(), nullptr)) return 1;
    if (!writefile(folder + "\\format", "5\n")) return 1;
    // svnadmin's own settings: everything commented out, so anonymous users may read.
    if (!writefile(folder + "\\conf\\svnserve.conf",
                   "### svnadmin's own settings\n[general]\n# anon-access = read\n"))
        return 1;
    return 0;
}
