#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/text.h"

// svnserve's reading of its configuration files, the password file and the access file alike:
// the one parse loop that every listing, reader, editor and check of the program goes through.
namespace orvane {

struct Entry {
    enum class Kind { Empty, Comment, Section, Option, Bad };
    Kind kind;
    std::size_t line;             // index of its first line
    std::size_t count = 1;        // its lines: an option takes its continuation lines along
    std::string name{};           // section: the text between "[" and "]"; option: the name
    std::string value{};          // option: the value as svnserve assembles it
    const char* fault = nullptr;  // bad: why svnserve refuses the line (UTF-8)
};

struct ConfigFile {
    std::vector<Line> lines;
    // Every line belongs to exactly one entry; in file order. A bad line is one entry of its
    // own and reading goes on after it, although svnserve would stop there.
    std::vector<Entry> entries;
};

ConfigFile readconfig(std::string_view content);

// The whitespace of svnserve's parser: space, tab, VT, FF, CR, LF.
bool issvnspace(char c);
std::string_view svnstripped(std::string_view text);

// ASCII letters compared without case, as svnserve compares the password file's names.
bool equalsnocase(std::string_view a, std::string_view b);

}  // namespace orvane
