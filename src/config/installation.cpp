#include "config/installation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "config/filesystem.h"

namespace orvane {

std::string AppPath, AuthzPath, PasswdPath, CurrentItem, EditUserName;

namespace {

// The whole file as bytes; a missing file reads as empty when `missingisempty`.
std::string readcontent(const std::string& path, bool missingisempty = false) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        if (missingisempty && errno == ENOENT) return {};
        throw FileError(std::strerror(errno));
    }
    std::string content;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, got);
    if (std::ferror(file.get())) throw FileError(std::strerror(errno));
    return content;
}

bool endsinlineend(const std::string& content) {
    return !content.empty() && (content.back() == '\r' ||
                                (content.size() >= 2 && content.compare(content.size() - 2, 2, "\r\n") == 0));
}

std::vector<std::string> splitlines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] != '\r') continue;
        lines.emplace_back(content, start, i - start);
        if (i + 1 < content.size() && content[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < content.size()) lines.emplace_back(content, start);
    return lines;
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
    return splitlines(readcontent(path));
}

void rewrite(const std::string& path, const std::string& text) {
    detail::replacecontent(path, text + "\r\n");
}

void append(const std::string& path, const std::string& text) {
    // A missing file is created; any other read failure must not lose the old content.
    std::string content = readcontent(path, true);
    if (!content.empty() && !endsinlineend(content)) content += "\r\n";
    detail::replacecontent(path, content + text + "\r\n");
}

void copytemplate(const std::string& name) {
    std::string copy;
    for (const auto& line : readlines(apppath("/conf/svnserve.conf"))) copy += line + "\r\n";
    detail::replacecontent(apppath("/backupsys/svnroot/" + name + "/conf/svnserve.conf"), copy);
}

}  // namespace orvane
