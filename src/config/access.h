#pragma once

#include <string>
#include <vector>

namespace orvane {

// svnserve's own answer for one user at the root of one repository.
struct Effective {
    std::string access;  // "", "r" or "rw": what svnserve 1.14 grants the user at [item:/] path "/"
    std::string because;  // the rule lines (as written) that decide it, when they are not the
                          // user's own plain rule of [item:/]; else empty
};

// From AuthzPath. Throws FileError.
Effective effectiveaccess(const std::string& item, const std::string& user);
// The same for many users from one reading of the file, in the order of `users`.
std::vector<Effective> effectiveaccess(const std::string& item,
                                       const std::vector<std::string>& users);

}  // namespace orvane
