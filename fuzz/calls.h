#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/authz.h"

namespace orvane::fuzz {

// Each calls the core's routine of the same name, writes the call into the journal, and fails
// the input when the routine throws what its interface does not allow. The listings and
// getitemrules may throw FileError: then they give nothing.
std::optional<std::vector<std::string>> calllistusers();
std::optional<std::vector<std::string>> calllistitems();
std::optional<RuleTable> callgetitemrules(const std::string& item);
std::string callgetpassword(const std::string& name);
bool callsaveuser(const std::string& name, const std::string& password,
                  const std::string& deleteflag);
bool callsaveitemsection(const std::string& item, const std::string& section);
bool calldropitemsection(const std::string& item);
bool calldropuserrules(const std::string& user);

}  // namespace orvane::fuzz
