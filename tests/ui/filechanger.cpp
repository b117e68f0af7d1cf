// The other program in the file-watch tests: it changes one file of an installation the way
// another copy or an editor does, then ends.
//   filechanger replace PATH TEXT   writes a sibling and renames it over PATH (another copy)
//   filechanger inplace PATH TEXT   truncates PATH and writes TEXT into the same file (an editor)
//   filechanger touch PATH          makes PATH, empty, when it is missing (a lock file)
// TEXT is written as given, with "\n" standing for a line feed and "\r" for a carriage return.
// The exit code is 0 when done, 1 when the change failed, 2 for a wrong call.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string unescaped(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r')) {
            bytes += text[++i] == 'n' ? '\n' : '\r';
            continue;
        }
        bytes += text[i];
    }
    return bytes;
}

bool write(const std::string& path, const std::string& bytes, std::ios::openmode mode) {
    std::ofstream file(path, std::ios::binary | mode);
    file << bytes;
    file.close();
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string verb = argv[1], path = argv[2];
    if (verb == "touch") return write(path, "", std::ios::app) ? 0 : 1;
    if (argc != 4) return 2;
    const std::string bytes = unescaped(argv[3]);
    if (verb == "inplace") return write(path, bytes, std::ios::trunc) ? 0 : 1;
    if (verb != "replace") return 2;
    const std::string sibling = path + ".filechanger";
    if (!write(sibling, bytes, std::ios::trunc)) return 1;
    std::error_code error;
    std::filesystem::rename(sibling, path, error);
    return error ? 1 : 0;
}
