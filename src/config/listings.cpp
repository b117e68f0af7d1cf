#include "config/listings.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "config/authzsections.h"
#include "config/configfile.h"
#include "config/installation.h"
#include "config/passwd.h"

namespace orvane {

namespace {

// A name's hash as svnserve compares names: ASCII letters without case.
std::uint32_t foldedhash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(asciilower(c))) * 16777619u;
    return hash;
}

}  // namespace

std::vector<std::string> listusers() {
    const auto shared = readshared(PasswdPath);
    const std::string& content = *shared;
    // At most one name per line: the tables are sized once, however long the file.
    const auto lines = static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
    // One account per name as svnserve compares them, where its first line stands, spelt as
    // its last line, whose password counts. The spellings stay views into the file until the
    // end; one flat table of their places finds an account again without a node per name.
    std::vector<std::string_view> spellings;
    spellings.reserve(lines + 1);
    std::size_t size = 16;
    while (size < (lines + 1) * 2) size *= 2;
    std::vector<std::uint32_t> slots(size, 0);  // 0: empty; otherwise the account's place + 1
    eachuser(content, [&](const Entry& entry) {
        for (std::size_t i = foldedhash(entry.name) & (size - 1);; i = (i + 1) & (size - 1)) {
            if (slots[i] == 0) {
                slots[i] = static_cast<std::uint32_t>(spellings.size() + 1);
                spellings.push_back(entry.name);
                return;
            }
            std::string_view& known = spellings[slots[i] - 1];
            if (equalsnocase(known, entry.name)) {
                known = entry.name;
                return;
            }
        }
    });
    return std::vector<std::string>(spellings.begin(), spellings.end());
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
