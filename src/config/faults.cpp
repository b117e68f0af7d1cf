#include "config/faults.h"

#include <algorithm>
#include <functional>
#include <map>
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
    Fault at;  // its definition, for a report
    std::vector<std::string> members;
};

struct NamedRule {
    std::string name;  // the group or alias it names, without "~"
    Fault at;
    bool inverted;
    std::size_t section;  // which rule section holds it, counted from 1
};

// The key of an inverted rule of a section, as svnserve merges the rules of one section.
std::string invertedkey(std::size_t section, std::string_view name) {
    return std::to_string(section) + '\n' + std::string(name);
}

// What svnserve's access-file parser refuses, entry by entry, then for the file as a whole.
class AuthzCheck {
public:
    std::optional<Fault> see(const Entry& entry) {
        switch (entry.kind) {
            case Entry::Kind::Bad:
                return faultat(entry, entry.fault);
            case Entry::Kind::Section:
                return section(entry);
            case Entry::Kind::Option:
                return option(entry);
            default:
                return std::nullopt;
        }
    }

    // Every group's members must resolve, without a cycle; then every rule's group or alias
    // must be defined.
    std::optional<Fault> finish() {
        std::vector<const std::pair<const std::string, Group>*> inorder;
        for (const auto& group : groups_) inorder.push_back(&group);
        std::sort(inorder.begin(), inorder.end(),
                  [](auto a, auto b) { return a->second.at.line < b->second.at.line; });
        for (const auto* group : inorder)
            if (auto fault = expand(group->first, group->second)) return fault;
        // An inverted alias rule is the inverted rule of the alias's value.
        for (const auto& rule : namedrules_) {
            const auto alias = rule.inverted ? aliases_.find(rule.name) : aliases_.end();
            if (alias != aliases_.end())
                invertedkeys_.insert(invertedkey(rule.section, "~" + alias->second));
        }
        for (const auto& rule : namedrules_) {
            if (rule.name[0] == '@' && !groups_.count(rule.name))
                return Fault{rule.at.line, rule.at.text, "规则引用了未定义的组"};
            if (rule.name[0] != '&') continue;
            const auto alias = aliases_.find(rule.name);
            if (alias == aliases_.end())
                return Fault{rule.at.line, rule.at.text, "规则引用了未定义的别名"};
            // svnserve puts the alias's value in the rule's place: "@name" there is a group.
            if (alias->second[0] == '@' && !groups_.count(alias->second))
                return Fault{rule.at.line, rule.at.text, "规则的别名代表一个未定义的组"};
            // An alias for "~name" is no inversion, but meets the inverted rule of that name of
            // its section, and svnserve stops on an assertion there.
            if (!rule.inverted && alias->second[0] == '~' &&
                invertedkeys_.count(invertedkey(rule.section, alias->second)))
                return Fault{rule.at.line, rule.at.text,
                             "别名代表的“~”名字与本节一条“~”规则相撞，svnserve 读到这里会异常退出"};
        }
        return std::nullopt;
    }

private:
    std::optional<Fault> section(const Entry& entry) {
        if (!sections_.emplace(entry.name).second) return faultat(entry, "同一个节出现了不止一次");
        const auto name = readsectionname(entry.name);
        if (name.kind == SectionName::Kind::Invalid) return faultat(entry, name.fault);
        if (name.kind == SectionName::Kind::Rules && !rules_.insert(name.key).second)
            return faultat(entry, "这个节与前面的一个节描述的是同一条规则");
        kind_ = name.kind;
        ++section_;
        return std::nullopt;
    }

    std::optional<Fault> option(const Entry& entry) {
        const bool decorated = entry.name.empty() || isdecorated(entry.name);
        if (kind_ == SectionName::Kind::Groups) {
            if (decorated) return faultat(entry, "组名不能为空，也不能以 @ $ & * ~ 开头");
            Group group{faultat(entry, ""), groupmembers(entry.value)};
            if (!groups_.emplace("@" + std::string(entry.name), std::move(group)).second)
                return faultat(entry, "同一个组定义了不止一次");
        } else if (kind_ == SectionName::Kind::Aliases) {
            if (decorated) return faultat(entry, "别名不能为空，也不能以 @ $ & * ~ 开头");
            // The value counts as a C string, up to a NUL byte.
            if (!aliases_.emplace("&" + std::string(entry.name), beforenul(entry.value)).second)
                return faultat(entry, "同一个别名定义了不止一次");
        } else {
            if (const char* why = accessfault(entry.name, entry.value)) return faultat(entry, why);
            std::string_view who = entry.name;
            const bool inverted = !who.empty() && who[0] == '~';
            if (inverted) who.remove_prefix(1);
            if (!who.empty() && (who[0] == '@' || who[0] == '&'))
                namedrules_.push_back({std::string(who), faultat(entry, ""), inverted, section_});
            if (inverted && !who.empty() && who[0] != '$' && who[0] != '*' && who[0] != '&')
                invertedkeys_.insert(invertedkey(section_, entry.name));
        }
        return std::nullopt;
    }

    std::optional<Fault> expand(const std::string& name, const Group& group) {
        auto& state = states_[name];  // 1 while expanding, 2 when done
        if (state == 2) return std::nullopt;
        state = 1;
        auto at = [&](const char* reason) { return Fault{group.at.line, group.at.text, reason}; };
        for (const auto& member : group.members) {
            if (member[0] == '&' && !aliases_.count(member)) return at("组的成员里有未定义的别名");
            if (member[0] != '@') continue;
            const auto found = groups_.find(member);
            if (found == groups_.end()) return at("组的成员里有未定义的组");
            if (states_[member] == 1) return at("组的定义是循环的");
            if (auto fault = expand(member, found->second)) return fault;
        }
        states_[name] = 2;
        return std::nullopt;
    }

    std::unordered_set<std::string_view> sections_;
    std::unordered_set<std::string> rules_;
    std::map<std::string, Group> groups_;
    std::map<std::string, std::string> aliases_;  // "&name" and the value it stands for
    std::vector<NamedRule> namedrules_;
    std::unordered_set<std::string> invertedkeys_;  // of the inverted rules of each section
    std::size_t section_ = 0;
    std::map<std::string, int> states_;
    SectionName::Kind kind_ = SectionName::Kind::Invalid;
};

}  // namespace

std::optional<Fault> authzfault(std::string_view content) {
    AuthzCheck check;
    std::optional<Fault> first;
    readconfig(content, [&](const Entry& entry) {
        if (!first) first = check.see(entry);
    });
    return first ? first : check.finish();
}

std::optional<Fault> passwdfault(std::string_view content) {
    std::optional<Fault> first;
    bool users = false;
    readconfig(content, [&](const Entry& entry) {
        if (entry.kind == Entry::Kind::Bad && !first) first = faultat(entry, entry.fault);
        if (entry.kind == Entry::Kind::Section && equalsnocase(entry.name, "users")) users = true;
    });
    if (first) return first;
    if (!users) return Fault{0, {}, "文件里没有 [users] 段"};
    return std::nullopt;
}

}  // namespace orvane
