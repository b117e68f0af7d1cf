#include "config/listings.h"

#include <algorithm>

#include "config/installation.h"
#include "config/text.h"

namespace orvane {

namespace {

bool iswordchar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The longest run of ASCII letters, digits and underscores at the start of the line.
bool username(std::string_view line, std::string_view& name) {
    std::size_t end = 0;
    while (end < line.size() && iswordchar(line[end])) ++end;
    name = line.substr(0, end);
    return end > 0;
}

// The text between the leading "[" and the last ":/]"; a line feed ends the search.
bool itemname(std::string_view line, std::string_view& name) {
    if (line.empty() || line[0] != '[') return false;
    const auto searchable = line.substr(0, line.find('\n'));
    const auto close = searchable.rfind(":/]");
    if (close == std::string_view::npos || close < 1) return false;
    name = searchable.substr(1, close - 1);
    return true;
}

template <class Names>
std::vector<std::string> listfrom(const std::string& path, Names namesof) {
    const std::string content = readfile(path);
    std::vector<std::string> names;
    // At most one name per line: one allocation however long the file.
    names.reserve(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\r')) + 1);
    eachline(content, [&](std::string_view line) {
        std::string_view name;
        if (namesof(line, name)) names.emplace_back(name);
    });
    return names;
}

bool tostring(bool (*namesof)(std::string_view, std::string_view&), std::string_view line,
              std::string& name) {
    std::string_view view;
    if (!namesof(line, view)) return false;
    name.assign(view);
    return true;
}

}  // namespace

bool listsuser(std::string_view line, std::string& name) {
    return tostring(username, line, name);
}
bool listsitem(std::string_view line, std::string& name) {
    return tostring(itemname, line, name);
}

std::vector<std::string> listusers() {
    return listfrom(PasswdPath, username);
}
std::vector<std::string> listitems() {
    return listfrom(AuthzPath, itemname);
}

}  // namespace orvane
