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

// While one lives on this thread, readshared() reads each file once and hands the same bytes
// out once more, then forgets them: so the start-up's listing of a file and its fault report
// come from one reading, and any reading after those (a refresh while a message is open) is a
// new one. Nothing that writes reads through it.
class ReadOnce {
public:
    ReadOnce();
    ~ReadOnce();
    ReadOnce(const ReadOnce&) = delete;
    ReadOnce& operator=(const ReadOnce&) = delete;

private:
    friend std::shared_ptr<const std::string> readshared(const std::string& path);
    std::map<std::string, std::shared_ptr<const std::string>> read_;
    ReadOnce* outer_;
};
// The file as readfile() reads it, or as it was read once already while a ReadOnce lives.
// Throws FileError; a failed reading is not kept.
std::shared_ptr<const std::string> readshared(const std::string& path);

// Replaces the settings file of repository `name` by a copy of the template, each line
// ended by CR LF. Throws FileError when the template cannot be read or the target written;
// its text names the file, then the system's description.
void copytemplate(const std::string& name);
// The same for the repository in the folder `repository`, wherever it is.
void copytemplateinto(const std::string& repository);

}  // namespace orvane
