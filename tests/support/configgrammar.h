#pragma once

// Access files and password files made from a small grammar of what people and tools write:
// valid and invalid sections, rules, groups, aliases, tokens and values, duplicates, indents,
// continuation lines, comments, every line-end style and a byte-order mark. The same seed
// gives the same bytes on every platform and standard library.

#include <cstddef>
#include <cstdint>
#include <optional>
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

// ---- For the differential tests ----------------------------------------------------------

// How many files of each kind the differential tests read.
inline constexpr std::uint64_t accessfiles = 4000;
inline constexpr std::uint64_t passwordfiles = 4000;

// Failures with what reproduces them: the seed and the file's bytes as a pasteable literal.
struct Reports {
    // A wrong rule usually shows on many files; a handful of them is enough to find it.
    static constexpr std::size_t limit = 5;
    bool full() const { return texts.size() >= limit; }
    void add(std::uint64_t seed, const std::string& bytes, const std::string& what);
    std::string joined() const;
    std::vector<std::string> texts;
};

// Whom and where a file is asked about: anonymous, a stranger and every user it names; every
// repository it names and a stranger.
inline const std::string strangeuser = "carol";
inline const std::string strangerepository = "omega";
std::vector<std::optional<std::string>> askedusers(const AccessFile& file);
std::vector<std::string> askedrepositories(const AccessFile& file);

// A user of a question as a report names it.
std::string whom(const std::optional<std::string>& user);

}  // namespace orvane::test::grammar
