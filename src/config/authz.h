#pragma once

#include <string>
#include <vector>

namespace orvane {

struct Rule {
    std::string name, access;
};
using RuleTable = std::vector<Rule>;  // never empty

RuleTable getitemrules(const std::string& item);  // throws FileError
bool dropitemsection(const std::string& item);
bool saveitemsection(const std::string& item, const std::string& section);
bool dropuserrules(const std::string& user);

// Adds the header of `item`'s root section at the end of the access file, unless the file has
// that section already. Throws FileError, and RefusedEdit (edit.h) when svnserve would refuse
// the result.
void additemsection(const std::string& item);

// dropuserrules without its message: the user's rules and group memberships leave the access
// file. Throws FileError, and RefusedEdit when svnserve would refuse the result.
void removeuserrules(const std::string& user);

}  // namespace orvane
