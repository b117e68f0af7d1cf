#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/fileerror.h"

// How the configuration files are read and replaced.
namespace orvane {

// Lines end at LF, alone or after CR; a byte-order mark at the start is no line's. Throws
// FileError.
std::vector<std::string> readlines(const std::string& path);
// The whole file as bytes. Throws FileError.
std::string readfile(const std::string& path);
// The same, but a missing file reads as empty.
std::string readfileifany(const std::string& path);
// The whole file into `content`, whose memory is reused; a missing file reads as empty when
// `missingisempty`. Throws FileError.
void readinto(const std::string& path, std::string& content, bool missingisempty = false);
// The file becomes text + CR LF, crash-safe. Throws FileError.
void rewrite(const std::string& path, const std::string& text);
// text and a line end go to the end of the file, on a line of its own, in the file's style
// (CR LF for a new file). Throws FileError.
void append(const std::string& path, const std::string& text);

// While one lives on this thread, readshared() reads each file once and hands every reader
// the same bytes: so the start-up's listings, its fault report and the watcher's fingerprint
// describe one reading of each file. The first message shown ends that: its event loop may run
// a refresh, which must see the file as it is then, and so must every reading after it.
// Nothing that writes reads through it.
class ReadOnce {
public:
    ReadOnce();
    ~ReadOnce();
    ReadOnce(const ReadOnce&) = delete;
    ReadOnce& operator=(const ReadOnce&) = delete;

private:
    friend std::shared_ptr<const std::string> readshared(const std::string& path);
    friend void endsharedreadings();
    std::map<std::string, std::shared_ptr<const std::string>> read_;
    ReadOnce* outer_;
    bool ended_ = false;
};
// From now on, the ReadOnce of this thread hands out no reading it kept, and keeps none.
void endsharedreadings();
// The file as readfile() reads it, or as it was read already while a ReadOnce shares readings.
// Throws FileError; a failed reading is not kept.
std::shared_ptr<const std::string> readshared(const std::string& path);

// Replaces the settings file of repository `name` by a copy of the template, each line
// ended by CR LF. Throws FileError when the template cannot be read or the target written;
// its text names the file, then the system's description.
void copytemplate(const std::string& name);
// The same for the repository in the folder `repository`, wherever it is.
void copytemplateinto(const std::string& repository);

}  // namespace orvane
