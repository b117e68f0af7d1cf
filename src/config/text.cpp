#include "config/text.h"

#include <utility>

namespace orvane {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

bool isblank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

bool beginswith(std::string_view line, std::string_view prefix) {
    // Most lines differ at the first character; that test is much cheaper than a compare.
    if (prefix.empty()) return true;
    if (line.size() < prefix.size() || line[0] != prefix[0]) return false;
    return line.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string_view> splitat(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

bool isasciiletter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isasciiletters(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!isasciiletter(c)) return false;
    return true;
}

Rebuild::Rebuild(std::string_view content, std::size_t extra) : content_(content) {
    output_.reserve(content.size() + extra + 2);
}

void Rebuild::keep(std::string_view line) {
    const auto begin = static_cast<std::size_t>(line.data() - content_.data());
    const auto end = begin + line.size();
    if (end + 1 >= content_.size() || content_[end] != '\r' || content_[end + 1] != '\n') {
        // A lone CR or no line end at all: this line's end is written anew.
        add(line);
        return;
    }
    if (begin != runend_ || runbegin_ == runend_) {
        flush();
        runbegin_ = begin;
    }
    runend_ = end + 2;
}

void Rebuild::add(std::string_view line) {
    flush();
    output_.append(line).append("\r\n");
}

std::string Rebuild::take() {
    flush();
    return std::move(output_);
}

void Rebuild::flush() {
    output_.append(content_.substr(runbegin_, runend_ - runbegin_));
    runbegin_ = runend_ = 0;
}

}  // namespace orvane
