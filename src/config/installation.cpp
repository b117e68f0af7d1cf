#include "config/installation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/text.h"

namespace orvane {

std::string AppPath, AuthzPath, PasswdPath, CurrentItem, EditUserName;

namespace {

// The whole file as bytes; a missing file reads as empty when `missingisempty`.
std::string readcontent(const std::string& path, bool missingisempty = false) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        if (missingisempty && errno == ENOENT) return {};
        throw FileError(std::strerror(errno));
    }
    std::string content;
    // Known sizes are read without regrowing; files that report none (under /proc) still read.
    std::error_code unknown;
    const auto size = std::filesystem::file_size(path, unknown);
    if (!unknown && size < (std::uintmax_t{1} << 32))
        content.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        content.append(buffer, got);
    if (std::ferror(file.get())) throw FileError(std::strerror(errno));
    return content;
}

bool endsinlineend(const std::string& content) {
    return !content.empty() && content.back() == '\n';
}

}  // namespace

void setpaths() {
    AuthzPath = apppath("/conf/authz");
    PasswdPath = apppath("/conf/passwd");
}

std::string apppath(const std::string& relative) {
    std::string path = AppPath + relative;
    for (auto i = AppPath.size(); i < path.size(); ++i)
        if (path[i] == '/') path[i] = PathSeparator;
    return path;
}

std::vector<std::string> readlines(const std::string& path) {
    const std::string content = readcontent(path);
    std::vector<std::string> lines;
    for (const auto& line : splitlines(content)) lines.emplace_back(line.text);
    return lines;
}

std::string readfile(const std::string& path) {
    return readcontent(path);
}

std::string readfileifany(const std::string& path) {
    return readcontent(path, true);
}

// Every write holds the file's lock, so that no other copy of the program writes the same file
// at the same moment, and leftovers of a killed writer can be removed safely.
void rewrite(const std::string& path, const std::string& text) {
    FileLock lock(path);
    detail::replacecontent(path, text + "\r\n");
}

void append(const std::string& path, const std::string& text) {
    FileLock lock(path);
    // A missing file is created; any other read failure must not lose the old content.
    std::string content = readcontent(path, true);
    const std::string lineend(lineendof(content));
    if (!content.empty() && !endsinlineend(content)) content += lineend;
    detail::replacecontent(path, content + text + lineend);
}

void copytemplate(const std::string& name) {
    copytemplateinto(apppath("/backupsys/svnroot/" + name));
}

void copytemplateinto(const std::string& repository) {
    const std::string source = apppath("/conf/svnserve.conf");
    std::string content;
    try {
        content = readcontent(source);
    } catch (const FileError& error) {
        throw FileError(source + ": " + error.what());
    }
    std::string copy(byteordermark(content));
    copy.reserve(content.size() + 2);
    for (const auto& line : splitlines(content)) copy.append(line.text).append("\r\n");
    const std::string target =
        repository + PathSeparator + "conf" + PathSeparator + "svnserve.conf";
    try {
        FileLock lock(target);
        detail::replacecontent(target, copy);
    } catch (const LockBusy&) {
        throw;
    } catch (const FileError& error) {
        throw FileError(target + ": " + error.what());
    }
}

}  // namespace orvane
