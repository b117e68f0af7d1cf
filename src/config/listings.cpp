#include "config/listings.h"

#include "config/authzsections.h"
#include "config/configfile.h"
#include "config/installation.h"
#include "config/passwd.h"

namespace orvane {

std::vector<std::string> listusers() {
    const std::string content = readfile(PasswdPath);
    const auto file = readconfig(content);
    std::vector<std::string> names;
    for (const Entry* option : useroptions(file)) names.emplace_back(option->name);
    return names;
}

std::vector<std::string> listitems() {
    const std::string content = readfile(AuthzPath);
    const auto file = readconfig(content);
    std::vector<std::string> names;
    for (const auto& entry : file.entries) {
        std::string item;
        if (entry.kind == Entry::Kind::Section && isrootsection(entry.name, item))
            names.push_back(std::move(item));
    }
    return names;
}

}  // namespace orvane
