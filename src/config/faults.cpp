#include "config/faults.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

#include "config/authzsections.h"

namespace orvane {

namespace {

Fault faultat(const Entry& entry, const char* reason) {
    return {entry.line + 1, std::string(firstline(entry)), reason};
}

// What the access value grants is checked here; who it names afterwards, once every group
// and alias of the file is known.
const char* accessfault(std::string_view name, std::string_view access) {
    std::string_view who = name;
    const bool inverted = !who.empty() && who[0] == '~';
    if (inverted) who.remove_prefix(1);
    if (!who.empty() && who[0] == '~') return "规则里的“~”只能有一个";
    if (!who.empty() && who[0] == '*') {
        if (who.size() != 1) return "“*”只能单独使用";
        if (inverted) return "规则“~*”永远不会生效";
    }
    if (!who.empty() && who[0] == '$' && who != "$anonymous" && who != "$authenticated")
        return "以“$”开头的只能是 $anonymous 或 $authenticated";
    bool read = false, write = false;
    for (char c : access) {
        if (c == 'r')
            read = true;
        else if (c == 'w')
            write = true;
        else if (!issvnspace(c))
            return "权限只能是 r、rw 或空";
    }
    if (write && !read) return "只写权限（w 而没有 r）无效";
    return nullptr;
}

struct Group {
    const Entry* entry;
    std::vector<std::string> members;
};

}  // namespace

std::optional<Fault> authzfault(const ConfigFile& file) {
    // Pass one, in file order: the lines, the section names and each entry on its own.
    std::unordered_set<std::string_view> sections;
    std::unordered_set<std::string> rules;
    std::map<std::string, Group> groups;
    std::set<std::string> aliases;
    std::vector<const Entry*> namedrules;  // rules that name a group or an alias
    auto kind = SectionName::Kind::Invalid;
    for (const auto& entry : file.entries) {
        switch (entry.kind) {
            case Entry::Kind::Bad:
                return faultat(entry, entry.fault);
            case Entry::Kind::Section: {
                if (!sections.insert(entry.name).second)
                    return faultat(entry, "同一个节出现了不止一次");
                const auto name = readsectionname(entry.name);
                if (name.kind == SectionName::Kind::Invalid) return faultat(entry, name.fault);
                if (name.kind == SectionName::Kind::Rules && !rules.insert(name.key).second)
                    return faultat(entry, "这个节与前面的一个节描述的是同一条规则");
                kind = name.kind;
                break;
            }
            case Entry::Kind::Option: {
                const char first = entry.name.empty() ? '\0' : entry.name[0];
                const bool decorated = first == '\0' || std::string_view("@$&*~").find(first) !=
                                                            std::string_view::npos;
                if (kind == SectionName::Kind::Groups) {
                    if (decorated) return faultat(entry, "组名不能为空，也不能以 @ $ & * ~ 开头");
                    if (!groups
                             .emplace("@" + std::string(entry.name),
                                      Group{&entry, groupmembers(entry.value)})
                             .second)
                        return faultat(entry, "同一个组定义了不止一次");
                } else if (kind == SectionName::Kind::Aliases) {
                    if (decorated) return faultat(entry, "别名不能为空，也不能以 @ $ & * ~ 开头");
                    if (!aliases.insert("&" + std::string(entry.name)).second)
                        return faultat(entry, "同一个别名定义了不止一次");
                } else {
                    if (const char* why = accessfault(entry.name, entry.value))
                        return faultat(entry, why);
                    std::string_view who = entry.name;
                    if (!who.empty() && who[0] == '~') who.remove_prefix(1);
                    if (!who.empty() && (who[0] == '@' || who[0] == '&'))
                        namedrules.push_back(&entry);
                }
                break;
            }
            default:
                break;
        }
    }

    // Pass two: every group's members must resolve, without a cycle; then every rule's group
    // or alias must be defined.
    std::map<std::string, int> state;  // 1 while expanding, 2 when done
    std::optional<Fault> found;
    std::function<bool(const std::string&, const Group&)> expand = [&](const std::string& name,
                                                                       const Group& group) {
        state[name] = 1;
        for (const auto& member : group.members) {
            if (member[0] == '&' && !aliases.count(member)) {
                found = faultat(*group.entry, "组的成员里有未定义的别名");
                return false;
            }
            if (member[0] != '@') continue;
            const auto at = groups.find(member);
            if (at == groups.end()) {
                found = faultat(*group.entry, "组的成员里有未定义的组");
                return false;
            }
            if (state[member] == 1) {
                found = faultat(*group.entry, "组的定义是循环的");
                return false;
            }
            if (state[member] == 0 && !expand(member, at->second)) return false;
        }
        state[name] = 2;
        return true;
    };
    std::vector<const std::pair<const std::string, Group>*> inorder;
    for (const auto& group : groups) inorder.push_back(&group);
    std::sort(inorder.begin(), inorder.end(),
              [](auto a, auto b) { return a->second.entry->line < b->second.entry->line; });
    for (const auto* group : inorder)
        if (state[group->first] == 0 && !expand(group->first, group->second)) return found;

    for (const Entry* entry : namedrules) {
        std::string_view who = entry->name;
        if (who[0] == '~') who.remove_prefix(1);
        const std::string name(who);
        if (who[0] == '@' && !groups.count(name)) return faultat(*entry, "规则引用了未定义的组");
        if (who[0] == '&' && !aliases.count(name)) return faultat(*entry, "规则引用了未定义的别名");
    }
    return std::nullopt;
}

std::optional<Fault> authzfault(std::string_view content) {
    return authzfault(readconfig(content));
}

std::optional<Fault> passwdfault(const ConfigFile& file) {
    bool users = false;
    for (const auto& entry : file.entries) {
        if (entry.kind == Entry::Kind::Bad) return faultat(entry, entry.fault);
        if (entry.kind == Entry::Kind::Section && equalsnocase(entry.name, "users")) users = true;
    }
    if (!users) return Fault{0, {}, "文件里没有 [users] 段"};
    return std::nullopt;
}

std::optional<Fault> passwdfault(std::string_view content) {
    return passwdfault(readconfig(content));
}

}  // namespace orvane
