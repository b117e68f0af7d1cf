/*
 * Gives tests a throwaway installation on disk and the file helpers that fill and inspect it.
 * Constructing a TempInstallation points the global AppPath at a new folder and calls setpaths(),
 * so it has to exist before the code under test is called. File helpers report trouble as
 * non-fatal test failures, so a test carries on after them.
 */
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "config/filesystem.h"
#include "config/installation.h"

namespace fs = std::filesystem;

namespace orvane::test {

TempInstallation::TempInstallation() {
    std::random_device random;
    for (;;) {
        // create_directory returns false for a folder that already exists, so a number already
        // taken leads to another draw, while a real error throws and ends the loop.
        const fs::path candidate =
            fs::temp_directory_path() / ("orvane-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            root_ = candidate.string();
            break;
        }
    }
    fs::create_directories(fs::path(root_) / "conf");
    fs::create_directories(fs::path(root_) / "backupsys" / "svnroot");
    AppPath = root_;
    setpaths();
    // These are globals as well, cleared so that nothing selected by an earlier test in the same
    // process carries over.
    CurrentItem.clear();
    EditUserName.clear();
}

TempInstallation::~TempInstallation() {
    // The error_code overloads keep the destructor from throwing. Each folder gets its permissions
    // before increment() descends into it, which is what makes its contents reachable.
    std::error_code ignored;
    // Read-only folders left by a test would stop the removal.
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

// relative_path() drops a leading slash; without that, joining an absolute path would replace
// root_ altogether. Both "conf/authz" and "/conf/authz" end up below root_.
std::string TempInstallation::path(const std::string& relative) const {
    return (fs::path(root_) / fs::path(relative).relative_path()).make_preferred().string();
}

void TempInstallation::write(const std::string& relative, const std::string& bytes) const {
    writebytes(path(relative), bytes);
}

std::string TempInstallation::read(const std::string& relative) const {
    return readbytes(path(relative));
}

// Binary mode keeps CR LF as it is on disk. An unreadable file gives a test failure and an empty
// string.
std::string readbytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) ADD_FAILURE() << "cannot read " << path;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writebytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing first flushes the buffer, so a late write error shows in the check below, and no
    // later write can renew the time set at the end.
    out.close();
    if (!out) ADD_FAILURE() << "cannot write " << path;
    // A file written a moment ago may still be being written, and every save waits a little
    // for its writer; the files a test sets up are finished, as an administrator's are.
    std::error_code ignored;
    if (fs::is_regular_file(path, ignored))
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(1),
                            ignored);
}

// symlink_status does not follow links, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// The file is looked for before the clock is, so even a zero timeout checks once.
bool waitforfile(const std::string& path, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string fixture(const std::string& name) {
    return readbytes(std::string(ORVANE_FIXTURES) + "/" + name);
}

int temporariesof(const std::string& folder, const std::string& name) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (detail::istemporaryof<char>(entry.path().filename().string(), name)) ++count;
    return count;
}

MessageRecorder::MessageRecorder() {
    // The handler holds this object's address, so the destructor has to unset it before messages
    // is destroyed.
    setmessagehandler([this](const Message& message) { messages.push_back(message); });
}

MessageRecorder::~MessageRecorder() {
    setmessagehandler(nullptr);
}

std::vector<std::string> MessageRecorder::texts() const {
    std::vector<std::string> result;
    for (const auto& message : messages) result.push_back(message.text + message.filebytes);
    return result;
}

}  // namespace orvane::test
