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

// A line, kept as a view into the file until a report needs its text.
struct At {
    std::size_t line;  // from 0
    std::string_view text;
    Fault fault(const char* reason) const { return {line + 1, std::string(text), reason}; }
};

At atof(const Entry& entry) {
    return {entry.line, firstline(entry)};
}

struct Group {
    At at;  // its definition, for a report
    std::vector<std::string> members;
};

struct NamedRule {
    std::string_view name;  // the group or alias it names, without "~"
    At at;
};

// Keys of rule sections, one after the other in one string: a set of them holds only where
// each one lies, so that keys never cost an allocation of their own.
class KeySet {
public:
    explicit KeySet(std::size_t expected) : set_(expected, Hash{&keys_}, Equal{&keys_}) {}
    // False when the key was there already.
    bool insert(std::string_view key) {
        const Span span{keys_.size(), key.size()};
        keys_.append(key);
        if (set_.insert(span).second) return true;
        keys_.resize(span.offset);
        return false;
    }

private:
    struct Span {
        std::size_t offset, size;
    };
    struct Hash {
        const std::string* keys;
        std::size_t operator()(const Span& span) const {
            return std::hash<std::string_view>()(
                std::string_view(*keys).substr(span.offset, span.size));
        }
    };
    struct Equal {
        const std::string* keys;
        bool operator()(const Span& a, const Span& b) const {
            const std::string_view all(*keys);
            return all.substr(a.offset, a.size) == all.substr(b.offset, b.size);
        }
    };
    std::string keys_;
    std::unordered_set<Span, Hash, Equal> set_;
};

// What svnserve's access-file parser refuses, entry by entry, then for the file as a whole.
// Every structure grows with the file by a constant per entry: sections and keys in hash sets
// sized from the file at the start, groups and aliases only for their definitions.
class AuthzCheck {
public:
    explicit AuthzCheck(std::string_view content)
        : sections_(content.size() / 256 + 16), rules_(content.size() / 256 + 16) {}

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
        std::string key;
        for (const auto& rule : namedrules_) {
            key.assign(rule.name);
            if (rule.name[0] == '@' && !groups_.count(key))
                return rule.at.fault("规则引用了未定义的组");
            if (rule.name[0] == '&' && !aliases_.count(key))
                return rule.at.fault("规则引用了未定义的别名");
        }
        return std::nullopt;
    }

private:
    std::optional<Fault> section(const Entry& entry) {
        if (!sections_.emplace(entry.name).second) return faultat(entry, "同一个节出现了不止一次");
        readsectionname(entry.name, name_);
        if (name_.kind == SectionName::Kind::Invalid) return faultat(entry, name_.fault);
        if (name_.kind == SectionName::Kind::Rules && !rules_.insert(name_.key))
            return faultat(entry, "这个节与前面的一个节描述的是同一条规则");
        kind_ = name_.kind;
        return std::nullopt;
    }

    std::optional<Fault> option(const Entry& entry) {
        const bool decorated = entry.name.empty() || isdecorated(entry.name);
        if (kind_ == SectionName::Kind::Groups) {
            if (decorated) return faultat(entry, "组名不能为空，也不能以 @ $ & * ~ 开头");
            Group group{atof(entry), groupmembers(entry.value)};
            if (!groups_.emplace("@" + std::string(entry.name), std::move(group)).second)
                return faultat(entry, "同一个组定义了不止一次");
        } else if (kind_ == SectionName::Kind::Aliases) {
            if (decorated) return faultat(entry, "别名不能为空，也不能以 @ $ & * ~ 开头");
            if (!aliases_.insert("&" + std::string(entry.name)).second)
                return faultat(entry, "同一个别名定义了不止一次");
        } else {
            if (const char* why = accessfault(entry.name, entry.value)) return faultat(entry, why);
            std::string_view who = entry.name;
            if (!who.empty() && who[0] == '~') who.remove_prefix(1);
            if (!who.empty() && (who[0] == '@' || who[0] == '&'))
                namedrules_.push_back({who, atof(entry)});
        }
        return std::nullopt;
    }

    std::optional<Fault> expand(const std::string& name, const Group& group) {
        auto& state = states_[name];  // 1 while expanding, 2 when done
        if (state == 2) return std::nullopt;
        state = 1;
        auto at = [&](const char* reason) { return group.at.fault(reason); };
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
    KeySet rules_;
    SectionName name_;  // the section just read; its strings keep their memory
    std::map<std::string, Group> groups_;
    std::set<std::string> aliases_;
    std::vector<NamedRule> namedrules_;
    std::map<std::string, int> states_;
    SectionName::Kind kind_ = SectionName::Kind::Invalid;
};

}  // namespace

std::optional<Fault> authzfault(std::string_view content) {
    AuthzCheck check(content);
    std::optional<Fault> first;
    readentries(content, [&](const Entry& entry) {
        if (!first) first = check.see(entry);
    });
    return first ? first : check.finish();
}

std::optional<Fault> passwdfault(std::string_view content) {
    std::optional<Fault> first;
    bool users = false;
    readentries(content, [&](const Entry& entry) {
        if (entry.kind == Entry::Kind::Bad && !first) first = faultat(entry, entry.fault);
        if (entry.kind == Entry::Kind::Section && equalsnocase(entry.name, "users")) users = true;
    });
    if (first) return first;
    if (!users) return Fault{0, {}, "文件里没有 [users] 段"};
    return std::nullopt;
}

}  // namespace orvane
