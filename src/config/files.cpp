#include "config/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/paths.h"
#include "config/text.h"

namespace orvane {

namespace {

bool endsinlineend(const std::string& content) {
    return !content.empty() && content.back() == '\n';
}

thread_local ReadOnce* current = nullptr;

}  // namespace

ReadOnce::ReadOnce() : outer_(current) {
    current = this;
}

ReadOnce::~ReadOnce() {
    current = outer_;
}

std::shared_ptr<const std::string> readshared(const std::string& path) {
    if (current) {
        const auto found = current->read_.find(path);
        if (found != current->read_.end()) {
            auto content = std::move(found->second);
            current->read_.erase(found);
            return content;
        }
    }
    auto content = std::make_shared<const std::string>(readfile(path));
    if (current) current->read_[path] = content;
    return content;
}

void readinto(const std::string& path, std::string& content, bool missingisempty) {
    content.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        if (missingisempty && errno == ENOENT) return;
        throw FileError(std::strerror(errno));
    }
    // Known sizes are read straight into the string; files that report none (under /proc), or
    // that grow meanwhile, still read to their end.
    std::error_code unknown;
    const auto size = std::filesystem::file_size(path, unknown);
    std::size_t have = 0;
    if (!unknown && size < (std::uintmax_t{1} << 32)) {
        content.resize(static_cast<std::size_t>(size));
        have = std::fread(content.data(), 1, content.size(), file.get());
        content.resize(have);
    }
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        content.append(buffer, got);
    if (std::ferror(file.get())) throw FileError(std::strerror(errno));
}

std::vector<std::string> readlines(const std::string& path) {
    const std::string content = readfile(path);
    std::vector<std::string> lines;
    for (const auto& line : splitlines(content)) lines.emplace_back(line.text);
    return lines;
}

std::string readfile(const std::string& path) {
    std::string content;
    readinto(path, content);
    return content;
}

std::string readfileifany(const std::string& path) {
    std::string content;
    readinto(path, content, true);
    return content;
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
    std::string content = readfileifany(path);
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
        content = readfile(source);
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
