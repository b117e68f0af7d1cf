#include "config/listings.h"

#include <algorithm>
#include <unordered_map>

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
    const auto lines = static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
    names.reserve(lines + 1);
    // One account per name as svnserve compares them, where its first line stands, spelt as
    // its last line, whose password counts.
    std::unordered_map<std::string, std::size_t> accounts;
    accounts.reserve(lines + 1);
    eachuser(content, [&](const Entry& option) {
        const auto found = accounts.emplace(folded(option.name), names.size());
        if (found.second)
            names.emplace_back(option.name);
        else
            names[found.first->second].assign(option.name);
    });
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
