#pragma once

// Subversion's own parsers, linked in-process (POSIX tests only): what svnserve 1.14 reads
// from an access file and from a password file, as the reference for the program's readers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::test::svn {

// Why svn_repos_authz_parse2 refuses the bytes (its error chain); nothing when it accepts them.
// A failed assertion of the library, on which svnserve aborts, is such an error too.
// A line that begins with "=" or ":" counts as refused without asking the library, which reads
// outside its buffer on it; the password file likewise.
std::optional<std::string> authzerror(std::string_view bytes);

// One access question as svnserve asks it; no user means an anonymous connection.
struct AccessQuestion {
    std::optional<std::string> user;
    std::string repository;
    std::string path;  // absolute, canonical: "/" or "/trunk"
};

// The answers in `svnauthz accessof` terms ("rw", "r", "w" or "no"), one per question, from one
// parse of the bytes; nothing when the file is refused.
std::optional<std::vector<std::string>> authzaccess(std::string_view bytes,
                                                    const std::vector<AccessQuestion>& questions);

// The password file as svnserve reads it: svn_config_parse with case-insensitive section and
// option names, then svn_config_get in [users] for each name.
struct PasswdReading {
    std::optional<std::string> error;  // the parse refused the bytes
    bool hasusers = false;             // a [users] header was read (in any letter case)
    std::vector<std::string> users;    // the option names of [users], in the parser's order
    // The option names of every section whose name folds to "users", in file order, as the
    // parser hands them over: repeats and case variants included.
    std::vector<std::string> written;
    std::vector<std::optional<std::string>> passwords;  // per asked name; nothing: no password
};
PasswdReading readpasswd(std::string_view bytes, const std::vector<std::string>& names = {});

}  // namespace orvane::test::svn
