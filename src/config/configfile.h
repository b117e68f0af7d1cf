#pragma once

#include <deque>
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

// The parse of one file's content, which must outlive it.
struct ConfigFile {
    // Every line belongs to exactly one entry; in file order. A bad line is one entry of its
    // own and reading goes on after it, although svnserve would stop there.
    std::vector<Entry> entries;
    // Values over several lines, joined as svnserve joins them.
    std::deque<std::string> assembled;

    ConfigFile() = default;
    ConfigFile(ConfigFile&&) = default;
    ConfigFile& operator=(ConfigFile&&) = default;
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;
};

ConfigFile readconfig(std::string_view content);

// Where an option line's name ends: at its first "=" or ":".
std::size_t separatorof(std::string_view line);

// The whitespace of svnserve's parser: space, tab, VT, FF, CR, LF.
bool issvnspace(char c);
std::string_view svnstripped(std::string_view text);

// ASCII letters compared without case, as svnserve compares the password file's names.
bool equalsnocase(std::string_view a, std::string_view b);

}  // namespace orvane
