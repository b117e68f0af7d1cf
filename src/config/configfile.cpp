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
}  // namespace detail

Entry readline(std::string_view line, bool insection) {
    Entry found{};
    if (line.empty()) return found;  // Empty
    auto keep = [&](const Entry& entry) { found = entry; };
    detail::Reader<decltype(keep)>(line, keep).single(insection);
    return found;
}

void readconfig(std::string_view content, const std::function<void(const Entry&)>& each) {
    readentries(content, each);
}

}  // namespace orvane
