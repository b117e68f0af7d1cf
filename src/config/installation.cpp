#include "config/installation.h"

#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/text.h"

namespace orvane {

std::string AppPath, AuthzPath, PasswdPath, CurrentItem, EditUserName;

namespace {

using detail::readcontent;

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
    const std::string content = readcontent(path, false);
    std::vector<std::string> lines;
    for (const auto& line : splitlines(content)) lines.emplace_back(line.text);
    return lines;
}

std::string readfile(const std::string& path) {
    return readcontent(path, false);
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
    detail::redowhilechanged(path, [&] {
        // A missing file is created; any other read failure must not lose the old content.
        detail::FileState state;
        const std::string content = readcontent(path, true, &state);
        const std::string lineend(lineendof(content));
        std::string updated = content;
        if (!updated.empty() && !endsinlineend(updated)) updated += lineend;
        const detail::ReadState read{state, content};
        detail::replacecontent(path, updated + text + lineend, &read);
    });
}

void copytemplate(const std::string& name) {
    const std::string content = readcontent(apppath("/conf/svnserve.conf"), false);
    std::string copy(byteordermark(content));
    copy.reserve(content.size() + 2);
    for (const auto& line : splitlines(content)) copy.append(line.text).append("\r\n");
    const std::string target = apppath("/backupsys/svnroot/" + name + "/conf/svnserve.conf");
    FileLock lock(target);
    detail::replacecontent(target, copy);
}

}  // namespace orvane
