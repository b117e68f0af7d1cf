#include "config/access.h"

namespace orvane {

// Placeholder until svnserve's combination of rules is built.
Effective effectiveaccess(const std::string& item, const std::string& user) {
    return effectiveaccess(item, std::vector<std::string>{user}).front();
}

std::vector<Effective> effectiveaccess(const std::string&, const std::vector<std::string>& users) {
    return std::vector<Effective>(users.size());
}

}  // namespace orvane
