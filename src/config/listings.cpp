#include "config/listings.h"

#include "config/installation.h"

namespace orvane {

namespace {

bool iswordchar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::vector<std::string> listfrom(const std::string& path, bool (*lists)(const std::string&, std::string&)) {
    std::vector<std::string> names;
    std::string name;
    for (const auto& line : readlines(path))
        if (lists(line, name)) names.push_back(name);
    return names;
}

}  // namespace

// The longest run of ASCII letters, digits and underscores at the start of the line.
bool listsuser(const std::string& line, std::string& name) {
    std::size_t end = 0;
    while (end < line.size() && iswordchar(line[end])) ++end;
    if (end == 0) return false;
    name.assign(line, 0, end);
    return true;
}

// The text between the leading "[" and the last ":/]"; a line feed ends the search.
bool listsitem(const std::string& line, std::string& name) {
    if (line.empty() || line[0] != '[') return false;
    const auto searchable = line.substr(0, line.find('\n'));
    const auto close = searchable.rfind(":/]");
    if (close == std::string::npos || close < 1) return false;
    name.assign(searchable, 1, close - 1);
    return true;
}

std::vector<std::string> listusers() { return listfrom(PasswdPath, listsuser); }
std::vector<std::string> listitems() { return listfrom(AuthzPath, listsitem); }

}  // namespace orvane
