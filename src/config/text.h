#pragma once

#include <string>
#include <string_view>
#include <vector>

// Small helpers shared by the readers and editors of the configuration files.
namespace orvane {

// Without leading and trailing spaces (code 32 only).
std::string trimmed(std::string_view text);
// Empty or spaces only.
bool isblank(std::string_view line);
bool beginswith(std::string_view line, std::string_view prefix);
// Pieces between occurrences of `separator`.
std::vector<std::string_view> splitat(std::string_view text, std::string_view separator);
bool isasciiletter(char c);
bool isasciiletters(std::string_view name);  // one or more A-Z, a-z

// Calls `each` with every line of `content`, in order, without its line end. Lines end at CR
// or CR LF; a lone LF stays inside its line; a last line without line end counts, and a
// content that ends with a line end has no empty line after it.
template <class Each>
void eachline(std::string_view content, Each&& each) {
    std::size_t start = 0;
    for (;;) {
        const auto end = content.find('\r', start);
        if (end == std::string_view::npos) break;
        each(content.substr(start, end - start));
        start = end + 1;
        if (start < content.size() && content[start] == '\n') ++start;
    }
    if (start < content.size()) each(content.substr(start));
}

// Appends `line` and CR LF to `output`.
inline void addline(std::string& output, std::string_view line) {
    output.append(line).append("\r\n");
}

}  // namespace orvane
