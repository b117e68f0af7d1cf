#include "config/listings.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "config/authzsections.h"
#include "config/configfile.h"
#include "config/installation.h"
#include "config/passwd.h"
#include "config/repeats.h"

namespace orvane {

namespace {

// Where the lines end: a name per line at most.
std::size_t linesof(std::string_view content) {
    std::size_t count = 1;
    for (std::size_t start = 0; start < content.size(); ++count) nextline(content, start);
    return count;
}

}  // namespace

std::vector<std::string> listusers() {
    return listusersof(*readshared(PasswdPath));
}

std::vector<std::string> listusersof(const std::string& content) {
    // At most one name per line: the tables are sized once, however long the file.
    const std::size_t lines = linesof(content);
    std::vector<std::string_view> names;
    std::vector<std::uint32_t> hashes;
    names.reserve(lines);
    hashes.reserve(lines);
    eachuser(content, [&](const Entry& entry) {
        names.push_back(entry.name);
        hashes.push_back(wordhash<true>(entry.name));
    });
    const std::size_t count = names.size();

    // One account per name as svnserve compares them, where its first line stands, spelt as
    // its last line, whose password counts.
    std::vector<std::uint32_t> first;
    firstequals(
        hashes, [&](std::uint32_t a, std::uint32_t b) { return equalsnocase(names[a], names[b]); },
        first);
    std::vector<std::string> accounts;
    accounts.reserve(count);
    std::vector<std::uint32_t> place;  // of a repeated name's account, by its first line
    for (std::size_t line = 0; line < count; ++line) {
        if (first[line] == line) {
            accounts.emplace_back(names[line]);
            continue;
        }
        // Rare: a repeated name. The places are found only then.
        if (place.empty()) {
            place.assign(count, 0);
            std::uint32_t at = 0;
            for (std::size_t k = 0; k < count; ++k)
                if (first[k] == k) place[k] = at++;
        }
        accounts[place[first[line]]].assign(names[line]);
    }
    return accounts;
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
