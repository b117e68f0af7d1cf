#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "config/messages.h"

namespace orvane::test {

// A fresh installation folder (conf/, backupsys/svnroot/) with AppPath and the two file paths
// pointing into it; removed again with everything in it.
class TempInstallation {
public:
    TempInstallation();
    ~TempInstallation();
    TempInstallation(const TempInstallation&) = delete;
    TempInstallation& operator=(const TempInstallation&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const;  // relative with slashes
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;

private:
    std::string root_;
};

std::string readbytes(const std::string& path);
void writebytes(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// Whether the file at `path` exists within `timeout`, for signals from a child process.
bool waitforfile(const std::string& path, std::chrono::milliseconds timeout);
std::string fixture(const std::string& name);  // bytes of tests/fixtures/<name>
// How many temporary siblings of the file `name` a save left in `folder`.
int temporariesof(const std::string& folder, const std::string& name);

// Records every message the core shows while it lives.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    std::vector<Message> messages;
    std::vector<std::string> texts() const;
};

}  // namespace orvane::test
