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

}  // namespace orvane
