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

}  // namespace orvane
