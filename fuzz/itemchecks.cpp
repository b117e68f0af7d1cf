#include <algorithm>

#include "calls.h"
#include "checks.h"
#include "failure.h"
#include "files.h"
#include "names.h"

namespace orvane::fuzz {

namespace {

void passwdunchanged(const char* routine, const Files& before) {
    if (readfiles().passwd != before.passwd)
        fail(std::string(routine) + " changed the password file");
}

bool samerule(const Rule& a, const Rule& b) {
    return a.name == b.name && a.access == b.access;
}

// The rules without the single empty row that stands for "no rules".
RuleTable realrules(RuleTable rules) {
    if (rules.size() == 1 && rules[0].name.empty() && rules[0].access.empty()) rules.clear();
    return rules;
}

bool samerules(const RuleTable& a, const RuleTable& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), samerule);
}

// The rules of other repositories than `item`, which a call about `item` must leave alone.
// Names that differ only in letter case count as the same repository, since on Windows they
// are one folder.
using ItemRules = std::vector<std::pair<std::string, RuleTable>>;

ItemRules otheritems(const std::string& item) {
    ItemRules result;
    const auto items = calllistitems();
    if (!items) return result;
    for (const auto& other :
         othernames(*items, [&](const std::string& name) { return !equalnocase(name, item); })) {
        if (auto rules = callgetitemrules(other)) result.emplace_back(other, realrules(*rules));
    }
    return result;
}

void otheritemsunchanged(const std::string& what, const ItemRules& before) {
    for (const auto& [item, rules] : before) {
        const auto now = callgetitemrules(item);
        if (now && !samerules(realrules(*now), rules))
            fail(what + " changed the rules of repository " + quoted(item));
    }
}

// The access dialog gets the name of a listed repository, or of one created or shown since:
// any other name reaches it only while it is listed.
bool passable(const std::string& item) {
    if (isplainname(item)) return true;
    const auto items = calllistitems();
    return items && std::find(items->begin(), items->end(), item) != items->end();
}

const char* tickaccess(char tick) {
    switch (static_cast<unsigned char>(tick) % 3) {
        case 1:
            return "r";
        case 2:
            return "rw";
        default:
            return nullptr;
    }
}

}  // namespace

void checklistitems() {
    const Files before = readfiles();
    calllistitems();
    unchangedby("listitems", before);
}

void checkgetitemrules(const std::string& rawitem) {
    const std::string item = itemname(rawitem);
    if (!passable(item)) return;
    const Files before = readfiles();
    const auto rules = callgetitemrules(item);
    if (rules && rules->empty()) fail("getitemrules gave an empty table");
    unchangedby("getitemrules", before);
}

void checksaveitemsection(const std::string& rawitem, const std::string& ticks) {
    const std::string item = itemname(rawitem);
    if (!passable(item)) return;
    // One row per name: whether a reader merges two rules of one name is left open.
    const auto listed = calllistusers();
    const auto users = othernames(
        listed ? *listed : std::vector<std::string>(), [](const std::string&) { return true; },
        ticks.size());
    RuleTable rows;
    std::string section = "[" + item + ":/]\r\n";
    for (std::size_t k = 0; k < users.size(); ++k) {
        const char* access = tickaccess(ticks[k]);
        if (!access) continue;
        rows.push_back({users[k], access});
        section += users[k] + " = " + access + "\r\n";
    }
    const Files before = readfiles();
    const ItemRules others = otheritems(item);
    const bool saved = callsaveitemsection(item, section);
    unchangedonfailure(saved, "saveitemsection", before);
    if (!saved) return;

    passwdunchanged("saveitemsection", before);
    const auto rules = callgetitemrules(item);
    if (rules) {
        if (rules->empty()) fail("getitemrules gave an empty table");
        // Rules that the dialog cannot show may be kept before the rows; the rows come last.
        const RuleTable read = realrules(*rules);
        if (read.size() < rows.size() ||
            !std::equal(rows.begin(), rows.end(), read.end() - static_cast<long>(rows.size()),
                        samerule))
            fail("after saveitemsection of " + quoted(item) +
                 ", getitemrules does not end with the rows that were written");
    }
    otheritemsunchanged("saveitemsection of " + quoted(item), others);
}

void checkdropitemsection(const std::string& rawitem) {
    // Its caller, the removal of a repository, passes only names that it accepts.
    const std::string item = itemname(rawitem);
    if (!isplainname(item)) return;
    const Files before = readfiles();
    const ItemRules others = otheritems(item);
    const bool dropped = calldropitemsection(item);
    unchangedonfailure(dropped, "dropitemsection", before);
    if (!dropped) return;

    passwdunchanged("dropitemsection", before);
    const auto items = calllistitems();
    if (items && std::find(items->begin(), items->end(), item) != items->end())
        fail("after dropitemsection of " + quoted(item) + ", listitems still lists it");
    otheritemsunchanged("dropitemsection of " + quoted(item), others);
}

void checkdropuserrules(const std::string& rawuser) {
    // saveuser passes the trimmed name it accepted: never an empty one or one with a line break.
    const std::string user = spacetrimmed(rawuser);
    if (user.empty() || user.find_first_of("\r\n") != std::string::npos) return;
    const Files before = readfiles();
    ItemRules rulesbefore;
    if (const auto items = calllistitems()) {
        for (const auto& item : othernames(*items, [](const std::string&) { return true; }))
            if (auto rules = callgetitemrules(item)) rulesbefore.emplace_back(item, *rules);
    }
    const bool dropped = calldropuserrules(user);
    unchangedonfailure(dropped, "dropuserrules", before);
    if (!dropped) return;

    passwdunchanged("dropuserrules", before);
    // A row of the user without access grants nothing; whether one stays is left open, and so
    // is whether rules of names that differ only in letter case go too: svnserve logs either
    // in with the deleted user's password.
    const auto isuser = [&](const Rule& rule) { return equalnocase(rule.name, user); };
    const auto grants = [&](const Rule& rule) { return rule.name == user && !rule.access.empty(); };
    const auto withoutuser = [&](RuleTable rules) {
        rules = realrules(std::move(rules));
        rules.erase(std::remove_if(rules.begin(), rules.end(), isuser), rules.end());
        return rules;
    };
    for (const auto& [item, rules] : rulesbefore) {
        const auto now = callgetitemrules(item);
        if (!now) continue;
        if (std::any_of(now->begin(), now->end(), grants))
            fail("after dropuserrules of " + quoted(user) + ", repository " + quoted(item) +
                 " still grants that user access");
        if (!samerules(withoutuser(*now), withoutuser(rules)))
            fail("dropuserrules of " + quoted(user) + " changed other rules of repository " +
                 quoted(item));
    }
}

}  // namespace orvane::fuzz
