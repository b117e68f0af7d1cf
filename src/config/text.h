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

// The new content of a rebuilt file: the kept lines as read and the added lines, each ended
// by CR LF. Kept lines that follow each other in the old content and already end with CR LF
// there are copied as one block, which is what makes a rebuild of a large file cheap.
class Rebuild {
public:
    // `content` must outlive the rebuild; `extra`: bytes to reserve beyond its size.
    explicit Rebuild(std::string_view content, std::size_t extra = 0);
    // `line` as eachline gave it for `content`.
    void keep(std::string_view line);
    void add(std::string_view line);
    // Everything so far, as rewrite takes it.
    std::string take();

private:
    void flush();
    std::string_view content_;
    std::string output_;
    std::size_t runbegin_ = 0, runend_ = 0;  // a block of `content_` not yet copied
};

}  // namespace orvane
