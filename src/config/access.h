#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// svnserve's own answer for one user at the root of one repository.
struct Effective {
    std::string access;  // "", "r" or "rw": what svnserve 1.14 grants the user at [item:/] path "/"
    std::string because;  // the rule lines (as written) that decide it, when they are not the
                          // user's own plain rule of [item:/]; else empty
};

// From AuthzPath. Throws FileError.
//
// `because` holds the deciding section's lines that grant the answer, one per line ("\n"
// between them), the first after that section's header and a space when it is not [item:/]
// itself ("[/] * = r"). For a file that svnserve refuses, which grants nobody anything, it holds
// the line that makes svnserve refuse it.
Effective effectiveaccess(const std::string& item, const std::string& user);
// The same for many users from one reading of the file, in the order of `users`.
std::vector<Effective> effectiveaccess(const std::string& item,
                                       const std::vector<std::string>& users);
// The same for a connection without a user name.
Effective anonymousaccess(const std::string& item);

// The same from the bytes of an access file; a user that is nullopt is an anonymous connection.
std::vector<Effective> effectiveaccessof(std::string_view content, const std::string& item,
                                         const std::vector<std::optional<std::string>>& users);

}  // namespace orvane
