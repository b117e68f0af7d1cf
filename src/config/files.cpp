/*
 * Reads configuration files whole or by line, and changes them by building the full new content in
 * memory and passing it to detail::replacecontent while a FileLock is held. Plain readings end in
 * detail::readcontent; readshared puts a per-thread cache before them, kept by the innermost
 * living ReadOnce.
 */
#include "config/files.h"

#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/paths.h"
#include "config/text.h"

namespace orvane {

namespace {

bool endsinlineend(const std::string& content) {
    return !content.empty() && content.back() == '\n';
}

// The innermost ReadOnce of this thread; outer_ links to those around it, so they must be
// destroyed in reverse order, on the thread that made them.
thread_local ReadOnce* current = nullptr;

}  // namespace

ReadOnce::ReadOnce() : outer_(current) {
    current = this;
}

ReadOnce::~ReadOnce() {
    current = outer_;
}

std::shared_ptr<const std::string> readshared(const std::string& path) {
    ReadOnce* const sharing = current && !current->ended_ ? current : nullptr;
    if (sharing) {
        const auto found = sharing->read_.find(path);
        if (found != sharing->read_.end()) return found->second;
    }
    // A throw here leaves the map untouched, so the next call tries the file again.
    auto content = std::make_shared<const std::string>(readfile(path));
    if (sharing) sharing->read_[path] = content;
    return content;
}

void endsharedreadings() {
    // The outer ones end too, or they would hand out old bytes once the inner one is gone. Readers
    // keep the bytes they already share.
    for (ReadOnce* once = current; once; once = once->outer_) {
        once->ended_ = true;
        once->read_.clear();
    }
}

void readinto(const std::string& path, std::string& content, bool missingisempty) {
    detail::readcontent(path, content, missingisempty);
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
    // `text` comes without its last line end: "a" is stored as "a\r\n", but "a\r\n" would gain an
    // empty line.
    FileLock lock(path);
    detail::replacecontent(path, text + "\r\n");
}

void append(const std::string& path, const std::string& text) {
    FileLock lock(path);
    // The lock holds off only programs that take it; a change by another one shows as
    // ChangedMeanwhile, and the edit then starts again from a fresh reading.
    detail::redowhilechanged(path, [&] {
        // A missing file is created; any other read failure must not lose the old content.
        detail::FileState state;
        const std::string content = detail::readcontent(path, true, &state);
        const std::string lineend(lineendof(content));
        std::string updated = content;
        // With LF as line end, "a\nb" and the text "c" become "a\nb\nc\n"; an empty file gets no
        // empty first line.
        if (!updated.empty() && !endsinlineend(updated)) updated += lineend;
        // Only views `content`, which must therefore stay as it was read; the additions go into
        // `updated`.
        const detail::ReadState read{state, content};
        detail::replacecontent(path, updated + text + lineend, &read);
    });
}

void copytemplate(const std::string& name) {
    copytemplateinto(apppath("/backupsys/svnroot/" + name));
}

void copytemplateinto(const std::string& repository) {
    const std::string source = apppath("/conf/svnserve.conf");
    std::string content;
    try {
        content = readfile(source);
    } catch (const FileRefused&) {
        throw;
    } catch (const FileError& error) {
        throw FileError(source + ": " + error.what());
    }
    // The mark belongs to no line, so the loop below would lose it.
    std::string copy(byteordermark(content));
    copy.reserve(content.size() + 2);
    for (const auto& line : splitlines(content)) copy.append(line.text).append("\r\n");
    const std::string target =
        repository + PathSeparator + "conf" + PathSeparator + "svnserve.conf";
    try {
        FileLock lock(target);
        detail::replacecontent(target, copy);
    } catch (const LockBusy&) {
        // Caught before FileError, its base, which would turn it into a plain FileError and lose
        // its type and path.
        throw;
    } catch (const FileRefused&) {
        // Its words name the file already.
        throw;
    } catch (const FileError& error) {
        throw FileError(target + ": " + error.what());
    }
}

}  // namespace orvane
