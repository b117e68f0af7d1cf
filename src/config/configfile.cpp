/*
 * Puts plain functions over the header's reader template, so callers can read a whole file or a
 * single line, and defines the per-thread watch that each reader picks up when constructed.
 */
#include "config/configfile.h"

#include <algorithm>
#include <cstring>

namespace orvane {

std::string folded(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = asciilower(c);
    return key;
}

std::string_view firstline(std::string_view lines) {
    std::size_t start = 0;
    return lines.empty() ? lines : nextline(lines, start).text;
}

namespace detail {
thread_local ReadWatch* readwatch = nullptr;

// Eight bytes at a time, the last word overlapping the one before.
bool equalsnocasewords(std::string_view a, std::string_view b) {
    // Both names must have this size, as equalsnocase() ensures: `b` is read by it unchecked.
    const std::size_t size = a.size();
    if (size < 8) {
        for (std::size_t i = 0; i < size; ++i)
            if (asciilower(a[i]) != asciilower(b[i])) return false;
        return true;
    }
    for (std::size_t i = 0;; i += 8) {
        // With 11 bytes the second step moves back from 8 to 3, so no load passes the end.
        if (i + 8 > size) i = size - 8;
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y && asciilowerword(x) != asciilowerword(y)) return false;
        if (i + 8 == size) return true;
    }
}
}  // namespace detail

Entry readline(std::string_view line, bool insection) {
    Entry found{};
    if (line.empty()) return found;  // Empty
    auto keep = [&](const Entry& entry) { found = entry; };
    // single() flushes, so even an option arrives before the return; its views point into `line`.
    detail::Reader<decltype(keep)>(line, keep).single(insection);
    return found;
}

void readconfig(std::string_view content, const std::function<void(const Entry&)>& each) {
    readentries(content, each);
}

}  // namespace orvane
