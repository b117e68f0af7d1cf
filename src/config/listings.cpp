#include "config/listings.h"

#include <algorithm>

#include "config/authzsections.h"
#include "config/configfile.h"
#include "config/installation.h"
#include "config/passwd.h"

namespace orvane {

std::vector<std::string> listusers() {
    const auto shared = readshared(PasswdPath);
    const std::string& content = *shared;
    std::vector<std::string> names;
    // At most one name per line: one allocation however long the file.
    names.reserve(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1);
    eachuser(content, [&](const Entry& option) { names.emplace_back(option.name); });
    return names;
}

std::vector<std::string> listitems() {
    const auto shared = readshared(AuthzPath);
    const std::string& content = *shared;
    std::vector<std::string> names;
    readentries(content, [&](const Entry& entry) {
        std::string item;
        if (entry.kind == Entry::Kind::Section && isrootsection(entry.name, item))
            names.push_back(std::move(item));
    });
    return names;
}

}  // namespace orvane
