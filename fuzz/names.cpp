/*
 * Compares, filters and cleans names for the checks, working on bytes alone and independent of the
 * locale. The list helpers take a predicate, so each check decides which names concern its call.
 */
#include "names.h"

#include <algorithm>
#include <set>

namespace orvane::fuzz {

std::string spacetrimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // For "  ab " first is 2 and the last other character is at 3, so the length is 3 - 2 + 1 = 2.
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool equalnocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Bytes outside A to Z pass unchanged, so UTF-8 letters such as Ä and ä stay different.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool contains(const std::vector<std::string>& names,
              const std::function<bool(const std::string&)>& match) {
    return std::any_of(names.begin(), names.end(), match);
}

std::vector<std::string> othernames(const std::vector<std::string>& names,
                                    const std::function<bool(const std::string&)>& other,
                                    std::size_t limit) {
    std::vector<std::string> result;
    std::set<std::string> seen;
    for (const auto& name : names) {
        // Counts accepted names, not those looked at, so rejected names and duplicates use up none
        // of the limit; a limit of 0 gives an empty list.
        if (result.size() == limit) break;
        if (other(name) && seen.insert(name).second) result.push_back(name);
    }
    return result;
}

std::vector<std::string> sortedwithout(std::vector<std::string> names,
                                       const std::function<bool(const std::string&)>& drop) {
    // Duplicates survive, so a listing that loses one of two equal names compares as different.
    names.erase(std::remove_if(names.begin(), names.end(), drop), names.end());
    std::sort(names.begin(), names.end());
    return names;
}

std::string itemname(std::string_view name) {
    std::string result;
    for (const char c : name)
        if (c != '\r' && c != '\n' && c != ']' && c != ':') result += c;
    return result;
}

bool isplainname(std::string_view name) {
    // The empty test comes first because name[0] needs a character to read.
    if (name.empty() || name[0] == '-' || name[0] == '.') return false;
    for (const char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

}  // namespace orvane::fuzz
