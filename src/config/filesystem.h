#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "config/fileerror.h"

// The platform's half of the file operations; one source file per platform.
namespace orvane::detail {

// What a file is at one moment: enough to tell that another program wrote or replaced it.
struct FileState {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0;  // nanoseconds (Windows: 100 ns units)
    // Written so shortly before it was read that a later write within the file system's clock
    // tick would leave the same times: only the bytes themselves can tell.
    bool recent = false;
    bool same(const FileState& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified == other.modified && changed == other.changed;
    }
};

// What this process put in place last, by file: a file still in that state was renamed into
// place whole by this process, so that however recently, nobody is writing it.
void rememberwritten(const FileState& state);
bool writtenbyus(const FileState& state);

// The largest file the program reads; anything bigger is no configuration file of ours and
// would not fit in memory.
inline constexpr std::uint64_t MaxFileSize = std::uint64_t{1} << 30;

// The whole content of the file at `path` into `content` (its memory reused), and in `state`
// what the file was just before it was read. A path that is no regular file (folder, FIFO,
// device) is refused at once without waiting on it, and so is a file larger than MaxFileSize,
// each with a FileError that names the file. A missing file reads as empty when
// `missingisempty`.
void readcontent(const std::string& path, std::string& content, bool missingisempty,
                 FileState* state = nullptr);
inline std::string readcontent(const std::string& path, bool missingisempty,
                               FileState* state = nullptr) {
    std::string content;
    readcontent(path, content, missingisempty, state);
    return content;
}

// One of the program's own UTF-8 texts in the encoding of every FileError text (the system's:
// the ANSI code page on Windows).
std::string owntext(const std::string& utf8);

// A file read for an edit: the replacement goes over it only while it is still the same.
struct ReadState {
    FileState state;
    std::string_view content;
};

// Another program changed the file between the reading and the replacement; nothing was written.
struct ChangedMeanwhile : FileRefused {
    using FileRefused::FileRefused;
};

// Runs `edit`, one reading of the file at `path` and its replacement, again while another
// program changes the file in between, a few times with a growing pause; then gives up with a
// FileError that says so.
template <class Edit>
void redowhilechanged(const std::string& path, Edit&& edit) {
    constexpr int Attempts = 5;
    for (int attempt = 1;; ++attempt) {
        try {
            edit();
            return;
        } catch (const ChangedMeanwhile&) {
            if (attempt == Attempts)
                throw FileRefused(path + owntext("：另一个程序正在修改这个文件，请稍后再试"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
    }
}

// A replacement begun before its content is complete: the bytes handed to it are written to
// the sibling and sent on to the disk while the rest is still being made, so that the sync at
// the end has less to wait for. Only a head start: whatever fails here is forgotten with the
// sibling, and replacecontent() then makes the whole replacement itself, failures and all. A
// platform that cannot send bytes on early takes none. The caller holds the file's FileLock.
class HeadStart {
public:
    explicit HeadStart(std::string path) : path_(std::move(path)) {}
    ~HeadStart() { drop(); }
    HeadStart(const HeadStart&) = delete;
    HeadStart& operator=(const HeadStart&) = delete;
    // The next bytes of the new content.
    void write(std::string_view bytes);
    // What was handed over is not the beginning of the content: the sibling goes, and nothing
    // more is taken.
    void drop();
    // The bytes handed over and written.
    std::size_t written() const { return written_; }

private:
    friend void replacecontent(const std::string&, const std::string&, const ReadState*,
                               HeadStart*);
    void begin();
    std::string path_, target_, temporary_;
    std::intptr_t handle_ = -1;
    bool existed_ = false;  // the file to be replaced, when the sibling was made
    bool stopped_ = false;
    std::size_t written_ = 0;
};

// Makes `content` the whole content of the file at `path` without ever leaving a half-written
// file: a sibling temporary file is written, synced and renamed over the old one. A link is
// followed and its target replaced; the old owner, group, permission bits and access control
// list stay (a FileError when the owner or group cannot be kept, before anything is written);
// a new file is owner-only. With `read`, the old file must still be the one that was read just
// before the rename, else ChangedMeanwhile. On failure the old file is untouched, the temporary
// file is gone, and FileError is thrown. The caller holds the file's FileLock: temporary
// siblings that a killed writer left behind are removed first. With `started`, whose bytes
// must be the beginning of `content`, its sibling is used if it is still the one for this file.
void replacecontent(const std::string& path, const std::string& content,
                    const ReadState* read = nullptr, HeadStart* started = nullptr);

// The file that `path` names once symbolic links are followed: what replacecontent replaces
// and beside which FileLock keeps its lock file. Throws FileError.
std::string resolvelinks(const std::string& path);

// Throws a FileError naming `target` when it exists and is no regular file (nor a folder, unless
// `folderisodd`): no lock file is made beside a device, and nothing is renamed over a FIFO or a
// folder.
void refuseoddfile(const std::string& target, bool folderisodd = true);

// Throws the FileError of a replacement that could not keep the owner of the regular file
// `target`, when this process can give no file to that owner: before a lock file is made that
// the owner could not open.
void refuseforeignowner(const std::string& target);

// Test seam: when set, called at each step of replacecontent ("created", "written",
// "synced", "checked" just before the rename); throwing from it simulates a failure at that
// step.
extern void (*replacehook)(const char* step);

// Temporary siblings are named "<name>.orvane-tmp-" and six letters or digits, so that a
// leftover can be told from every other file beside it.
inline constexpr std::string_view TemporaryMark = ".orvane-tmp-";
inline constexpr std::size_t TemporaryTail = 6;

template <class Char>
bool istemporaryof(std::basic_string_view<Char> entry, std::basic_string_view<Char> name) {
    if (entry.size() != name.size() + TemporaryMark.size() + TemporaryTail) return false;
    if (entry.substr(0, name.size()) != name) return false;
    for (std::size_t i = 0; i < TemporaryMark.size(); ++i)
        if (entry[name.size() + i] != static_cast<Char>(TemporaryMark[i])) return false;
    for (std::size_t i = entry.size() - TemporaryTail; i < entry.size(); ++i) {
        const Char c = entry[i];
        const bool alnum = (c >= Char('a') && c <= Char('z')) ||
                           (c >= Char('A') && c <= Char('Z')) || (c >= Char('0') && c <= Char('9'));
        if (!alnum) return false;
    }
    return true;
}

}  // namespace orvane::detail
