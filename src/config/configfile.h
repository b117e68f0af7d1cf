#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/text.h"

// svnserve's reading of its configuration files, the password file and the access file alike:
// the one parse loop that every listing, reader, editor and check of the program goes through.
namespace orvane {

struct Entry {
    enum class Kind : unsigned char { Empty, Comment, Section, Option, Bad };
    Kind kind;
    unsigned count;          // its lines: an option takes its continuation lines along
    std::size_t line;        // the number of its first line, from 0
    std::string_view whole;  // its lines as they stand in the file, line ends included
    std::string_view name;   // section: the text between "[" and "]"; option: the name
    std::string_view value;  // option: the value as svnserve assembles it
    const char* fault;       // bad: why svnserve refuses the line (UTF-8)
};

// The text of an entry's first line, without its line end.
std::string_view firstline(const Entry& entry);

// Calls `each` with every entry of `content`, in file order: every line belongs to exactly one
// entry, and a bad line is one entry of its own after which reading goes on, although
// svnserve would stop there. The views point into `content`, except the value of an option
// over several lines, which lives only during the call. Nothing is kept: one pass over the
// bytes, however large the file.
void readconfig(std::string_view content, const std::function<void(const Entry&)>& each);

// Where an option line's name ends: at its first "=" or ":".
std::size_t separatorof(std::string_view line);

std::string_view svnstripped(std::string_view text);

// `text` up to its first NUL byte: where svnserve, reading it as a C string, sees it end.
std::string_view beforenul(std::string_view text);

// ASCII letters compared without case, as svnserve compares the password file's names.
bool equalsnocase(std::string_view a, std::string_view b);
// `name` with its ASCII letters in lower case: the key under which svnserve keeps it.
std::string folded(std::string_view name);

// Keeps an entry's lines in a rebuild; a blank line goes, as on every rebuild.
void keepentry(Rebuild& output, const Entry& entry);

}  // namespace orvane
