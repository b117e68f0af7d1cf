#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::fuzz {

// Without leading and trailing spaces (code 32), as saveuser trims its arguments.
std::string spacetrimmed(std::string_view text);

// Equal but for the case of ASCII letters. svnserve takes two such password-file names for one
// user, and on Windows two such repository names are one folder.
bool equalnocase(std::string_view a, std::string_view b);

bool contains(const std::vector<std::string>& names,
              const std::function<bool(const std::string&)>& match);

// The names of `names` that `other` accepts, each once, at most `limit` of them: the names whose
// state a call must not change.
std::vector<std::string> othernames(const std::vector<std::string>& names,
                                    const std::function<bool(const std::string&)>& other,
                                    std::size_t limit = 32);

// `names` without those that `drop` accepts, sorted: two listings compare as multisets.
std::vector<std::string> sortedwithout(std::vector<std::string> names,
                                       const std::function<bool(const std::string&)>& drop);

// The name without CR, LF, "]" and ":": no caller passes a repository name that holds one,
// since the names come from listitems (the "NAME" of a section "[NAME:/]", which ends at the
// first "]" and a line end) or from the creation dialog (letters).
std::string itemname(std::string_view name);

// What the removal of a repository accepts: ASCII letters, digits, "_", "-" and ".", not
// starting with "-" or ".". The creation dialog's names (letters) are among them.
bool isplainname(std::string_view name);

}  // namespace orvane::fuzz
