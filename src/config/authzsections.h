#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// How svnserve reads the name of a section of the access file.
struct SectionName {
    enum class Kind { Rules, Groups, Aliases, Invalid };
    Kind kind = Kind::Invalid;
    std::string repository;       // rules: the repository named; empty when they hold for every one
    bool root = false;            // rules: for the repository's root
    std::string key;              // rules: equal for two sections that describe the same rule
    const char* fault = nullptr;  // invalid: why svnserve refuses it (UTF-8)
};

SectionName readsectionname(std::string_view name);
// The same into `into`, whose strings keep their memory from one name to the next.
void readsectionname(std::string_view name, SectionName& into);

// The length of the repository's name when `name` is the header that the program writes for
// a repository's root, "item:/", with no other ":"; 0 otherwise. Its rule's key is that name
// and a line end.
std::size_t ownrootheader(std::string_view name);

// [groups] or [aliases], by the section's name alone, as readsectionname() tells them; Invalid
// for every other name, which holds rules or is refused (readsectionname() tells which).
SectionName::Kind definitionskind(std::string_view name);

// The section name of the rules for the root of repository `item`, as the program writes it.
std::string rootsectionof(const std::string& item);

// Whether `name` is the section that the program writes for a repository's root, "item:/",
// and svnserve reads it so; and for which `item`.
bool isrootsection(std::string_view name, std::string& item);

// The members of a group definition's value: comma-separated, whitespace around each dropped,
// empty ones skipped; a NUL byte ends the list.
std::vector<std::string> groupmembers(std::string_view value);

// The first characters that make a rule's name something other than a user's name: a group,
// an alias, a token, everybody, an inversion. Nor may a group's or an alias's name begin so.
inline constexpr std::string_view RuleDecorations = "@&$*~";

// Whether `name` begins with one of the decorations. Inline, and one test of the first byte
// for the names of users, which are most of them: the check asks it of every rule.
[[gnu::always_inline]] inline bool isdecorated(std::string_view name) {
    if (name.empty()) return false;
    const char first = name[0];
    // Every decoration is punctuation below the letters, or "~".
    if (first > '@' && first != '~') return false;
    return RuleDecorations.find(first) != std::string_view::npos;
}

// A rule for a user by name, as opposed to a group, an alias, a token or an inversion.
bool isuserrule(std::string_view name);

}  // namespace orvane
