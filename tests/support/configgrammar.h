#pragma once

// Access files and password files made from a small grammar of what people and tools write:
// valid and invalid sections, rules, groups, aliases, tokens and values, duplicates, indents,
// continuation lines, comments, every line-end style and a byte-order mark. The same seed
// gives the same bytes on every platform and standard library.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::test::grammar {

struct AccessFile {
    std::string bytes;
    std::vector<std::string> users;         // every plain user name the file was built with
    std::vector<std::string> repositories;  // every repository named in a header
    std::vector<std::string> paths;         // "/", the paths of the path sections, glob matches
};
AccessFile accessfile(std::uint64_t seed);

struct PasswordFile {
    std::string bytes;
    std::vector<std::string> users;  // every option name the file was built with, any section
};
PasswordFile passwordfile(std::uint64_t seed);

// The plain user names the access files draw from, for a password file that matches them.
const std::vector<std::string>& accessusers();

// Bytes as one C-like literal ("\r\n", "\t", "\xEF"), for reports that can be pasted back.
std::string escaped(const std::string& bytes);

}  // namespace orvane::test::grammar
