#include "config/faults.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "config/authzsections.h"
#include "config/repeats.h"

namespace orvane {

namespace {

Fault faultat(const Entry& entry, const char* reason) {
    return {entry.line + 1, std::string(firstline(entry)), reason};
}

// What the access value grants is checked here; who it names afterwards, once every group
// and alias of the file is known.
const char* accessfault(std::string_view name, std::string_view access) {
    // Most rules: a user's name and "r" or "rw".
    if (detail::isplainrule(name, access)) return nullptr;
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
    std::size_t line;        // from 0
    std::string_view whole;  // its entry's lines
    Fault fault(const char* reason) const {
        return {line + 1, std::string(firstline(whole)), reason};
    }
};

At atof(const Entry& entry) {
    return {entry.line, entry.whole};
}

struct Group {
    At at;  // its definition, for a report
    std::vector<std::string> members;
    std::size_t offset = 0;  // where its line begins in the file
};

struct NamedRule {
    std::string_view name;  // the group or alias it names, without "~"
    At at;
    bool inverted = false;
    std::size_t section = 0;  // which rule section holds it, counted from 1
};

// The key of an inverted rule of a section, as svnserve merges the rules of one section.
std::string invertedkey(std::size_t section, std::string_view name) {
    return std::to_string(section) + '\n' + std::string(name);
}

struct Alias {
    std::string value;       // what it stands for, as a C string
    std::size_t offset = 0;  // where its line begins in the file
};

// Memory that the checks of one thread pass on from one file to the next: a large file's
// tables then land in pages that are mapped already, instead of fresh ones that fault in.
template <class T>
class Reused {
public:
    Reused() {
        auto* spares = pool();
        if (spares && !spares->empty()) {
            value_ = std::move(spares->back());
            spares->pop_back();
        }
        value_.clear();
    }
    ~Reused() {
        auto* spares = pool();
        if (spares && spares->size() < 4) spares->push_back(std::move(value_));
    }
    Reused(const Reused&) = delete;
    Reused& operator=(const Reused&) = delete;
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

private:
    // None once the thread's end has taken it: a state that another thread-local object keeps
    // (the last written file's) may end after it.
    static std::vector<T>* pool() {
        static thread_local bool gone = false;  // nothing to destroy: readable to the end
        if (gone) return nullptr;
        struct Pool {
            std::vector<T> spares;
            ~Pool() { gone = true; }
        };
        static thread_local Pool pool;
        return &pool.spares;
    }
    T value_;
};

// The rule sections of a file, by the rule each describes: the keys lie one after the other
// in one string, the sections in one list in file order, their keys' hashes in another.
class RuleSet {
public:
    // Its index, by which key() and hash() give it back.
    std::size_t add(std::string_view key, std::string_view name, At at) {
        const std::size_t offset = keys_->size();
        keys_->append(key);
        return store(offset, name, at);
    }
    // The same for the rule of a repository's root, whose key is its name and a line end.
    std::size_t addroot(std::string_view repository, std::string_view name, At at) {
        const std::size_t offset = keys_->size();
        keys_->append(repository).push_back('\n');
        return store(offset, name, at);
    }
    std::string_view key(std::size_t index) const { return keyof((*rules_)[index]); }
    std::uint32_t hash(std::size_t index) const { return (*hashes_)[index]; }
    static std::uint32_t hashof(std::string_view text) { return wordhash<false>(text); }

    struct Repeat {
        At at;          // the later section
        bool samename;  // the same name, not only the same rule
    };
    // The first section, in file order and before `before` (a line from 0), that describes
    // the rule of one before it.
    std::optional<Repeat> firstrepeat(std::size_t before) {
        const auto& rules = *rules_;
        std::vector<std::uint32_t>& first = *first_;
        firstequals(
            *hashes_,
            [&](std::uint32_t a, std::uint32_t b) { return keyof(rules[a]) == keyof(rules[b]); },
            first);
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (first[i] == i) continue;
            if (rules[i].at.line >= before) return std::nullopt;
            // Its earlier twin: the first section before it with the same key.
            return Repeat{rules[i].at, rules[first[i]].name == rules[i].name};
        }
        return std::nullopt;
    }

private:
    struct Rule {
        std::size_t offset, size;  // of the key
        std::string_view name;
        At at;
    };
    // The rule whose key was appended from `offset` on. Written in place, field by field: a
    // rule passed whole is read back in one piece before all of its parts are stored, and
    // waits for them.
    std::size_t store(std::size_t offset, std::string_view name, At at) {
        Rule& rule = rules_->emplace_back();
        rule.offset = offset;
        rule.size = keys_->size() - offset;
        rule.name = name;
        rule.at = at;
        hashes_->push_back(hashof(keyof(rule)));
        return rules_->size() - 1;
    }
    std::string_view keyof(const Rule& rule) const {
        return std::string_view(keys_->data() + rule.offset, rule.size);
    }
    Reused<std::string> keys_;
    Reused<std::vector<Rule>> rules_;
    Reused<std::vector<std::uint32_t>> hashes_, first_;
};

// What svnserve's access-file parser refuses, entry by entry, then for the file as a whole.
// Every structure grows with the file by a constant per entry: sections and keys in lists
// whose memory the checks of a thread pass on (Reused), groups and aliases only for their
// definitions.
class AuthzCheck {
public:
    explicit AuthzCheck(std::string_view content) : base_(content.data()) {}

    // Whether the options that follow are rules.
    bool inrules() const {
        return kind_ != SectionName::Kind::Groups && kind_ != SectionName::Kind::Aliases;
    }

    // The sections as read, when asked to keep them: for the check of an edit of the file.
    struct Section {
        std::size_t offset;
        SectionName::Kind kind;
        std::size_t rule;  // rules: its index in the rule set
    };
    std::vector<Section>* sectionlist = nullptr;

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

    // The first rule section that repeats the rule of one before it, when it comes before
    // `before` (a line from 0): reported before any fault found later.
    std::optional<Fault> repeats(std::size_t before = SIZE_MAX) {
        const auto repeat = rules_.firstrepeat(before);
        if (!repeat) return std::nullopt;
        return repeat->at.fault(repeat->samename ? "同一个节出现了不止一次"
                                                 : "这个节与前面的一个节描述的是同一条规则");
    }

    // Every group's members must resolve, without a cycle; then every rule's group or alias
    // must be defined.
    std::optional<Fault> finish() {
        // In the order of their definitions, so that the first fault in the file is reported.
        for (const std::string* name : order_)
            if (auto fault = expand(*name, groups_.at(*name))) return fault;
        std::string key;
        // An inverted alias rule is the inverted rule of the alias's value.
        for (const auto& rule : namedrules_) {
            if (!rule.inverted || rule.name[0] != '&') continue;
            key.assign(rule.name);
            const auto alias = aliases_.find(key);
            if (alias != aliases_.end())
                invertedkeys_.insert(invertedkey(rule.section, "~" + alias->second.value));
        }
        for (const auto& rule : namedrules_) {
            key.assign(rule.name);
            if (rule.name[0] == '@' && !groups_.count(key))
                return rule.at.fault("规则引用了未定义的组");
            if (rule.name[0] != '&') continue;
            const auto alias = aliases_.find(key);
            if (alias == aliases_.end()) return rule.at.fault("规则引用了未定义的别名");
            const std::string& value = alias->second.value;
            // svnserve puts the alias's value in the rule's place: "@name" there is a group.
            if (value[0] == '@' && !groups_.count(value))
                return rule.at.fault("规则的别名代表一个未定义的组");
            // An alias for "~name" is no inversion, but meets the inverted rule of that name of
            // its section, and svnserve stops on an assertion there.
            if (!rule.inverted && value[0] == '~' &&
                invertedkeys_.count(invertedkey(rule.section, value)))
                return rule.at.fault(
                    "别名代表的“~”名字与本节一条“~”规则相撞，svnserve 读到这里会异常退出");
        }
        return std::nullopt;
    }

private:
    std::optional<Fault> section(const Entry& entry) {
        std::size_t rule = SIZE_MAX;
        if (const std::size_t colon = ownrootheader(entry.name)) {
            // Most headers of a large file are the program's own, for a repository's root:
            // their rule is told from the name as it stands.
            kind_ = SectionName::Kind::Rules;
            rule =
                rules_.addroot(std::string_view(entry.name.data(), colon), entry.name, atof(entry));
        } else {
            // The same name twice describes the same rule twice; only [groups] and [aliases]
            // are no rules.
            readsectionname(entry.name, name_);
            if (name_.kind == SectionName::Kind::Invalid) return faultat(entry, name_.fault);
            if (name_.kind == SectionName::Kind::Rules) {
                // Repeats are looked for at the end, by repeats().
                rule = rules_.add(name_.key, entry.name, atof(entry));
            } else {
                bool& seen = name_.kind == SectionName::Kind::Groups ? groupsseen_ : aliasesseen_;
                if (seen) return faultat(entry, "同一个节出现了不止一次");
                seen = true;
            }
            kind_ = name_.kind;
        }
        ++section_;
        if (sectionlist) listsection(where(entry), rule);
        return std::nullopt;
    }

    // Written in place: a section passed whole is read back in one piece before all of its
    // parts are stored, and waits for them.
    void listsection(std::size_t offset, std::size_t rule) {
        Section& listed = sectionlist->emplace_back();
        listed.offset = offset;
        listed.kind = kind_;
        listed.rule = rule;
    }

    std::size_t where(const Entry& entry) const {
        return static_cast<std::size_t>(entry.whole.data() - base_);
    }

    std::optional<Fault> option(const Entry& entry) {
        if (inrules()) return rule(entry);
        const bool decorated = entry.name.empty() || isdecorated(entry.name);
        if (kind_ == SectionName::Kind::Groups) {
            if (decorated) return faultat(entry, "组名不能为空，也不能以 @ $ & * ~ 开头");
            Group group{atof(entry), groupmembers(entry.value), where(entry)};
            const auto [at, fresh] =
                groups_.emplace("@" + std::string(entry.name), std::move(group));
            if (!fresh) return faultat(entry, "同一个组定义了不止一次");
            order_.push_back(&at->first);
        } else if (kind_ == SectionName::Kind::Aliases) {
            if (decorated) return faultat(entry, "别名不能为空，也不能以 @ $ & * ~ 开头");
            // The value counts as a C string, up to a NUL byte.
            Alias alias{std::string(beforenul(entry.value)), where(entry)};
            if (!aliases_.emplace("&" + std::string(entry.name), std::move(alias)).second)
                return faultat(entry, "同一个别名定义了不止一次");
        }
        return std::nullopt;
    }

    std::optional<Fault> rule(const Entry& entry) {
        if (const char* why = accessfault(entry.name, entry.value)) return faultat(entry, why);
        if (!isdecorated(entry.name)) return std::nullopt;  // a user's own rule
        std::string_view who = entry.name;
        const bool inverted = who[0] == '~';
        if (inverted) who.remove_prefix(1);
        if (!who.empty() && (who[0] == '@' || who[0] == '&'))
            namedrules_.push_back({who, atof(entry), inverted, section_});
        if (inverted && !who.empty() && who[0] != '$' && who[0] != '*' && who[0] != '&')
            invertedkeys_.insert(invertedkey(section_, entry.name));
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

    friend class orvane::AuthzRead;
    const char* base_;
    RuleSet rules_;
    bool groupsseen_ = false, aliasesseen_ = false;
    SectionName name_;  // the section just read; its strings keep their memory
    std::unordered_map<std::string, Group> groups_;
    std::vector<const std::string*> order_;           // the groups' names, as defined
    std::unordered_map<std::string, Alias> aliases_;  // "&name": what it stands for
    std::vector<NamedRule> namedrules_;
    std::unordered_set<std::string> invertedkeys_;  // of the inverted rules of each section
    std::size_t section_ = 0;
    std::unordered_map<std::string, int> states_;
    SectionName::Kind kind_ = SectionName::Kind::Invalid;
};

// ---- The check of an edit's result from what the edit changed ----------------------------

// The blocks of the old content that the new one keeps, for the question whether an old line
// is still there, and where.
class KeptRanges {
public:
    explicit KeptRanges(const RebuildRecord& record) {
        for (const auto& piece : record.pieces)
            if (piece.kind == RebuildPiece::Kept)
                ranges_.push_back({piece.from, piece.size, piece.at});
        std::sort(ranges_.begin(), ranges_.end(),
                  [](const Range& a, const Range& b) { return a.from < b.from; });
    }
    // Where the old bytes at `offset` stand in the new content; SIZE_MAX when they went.
    std::size_t movedto(std::size_t offset) const {
        auto it =
            std::upper_bound(ranges_.begin(), ranges_.end(), offset,
                             [](std::size_t at, const Range& range) { return at < range.from; });
        if (it == ranges_.begin()) return SIZE_MAX;
        --it;
        return offset < it->from + it->size ? it->at + (offset - it->from) : SIZE_MAX;
    }

private:
    struct Range {
        std::size_t from, size, at;
    };
    std::vector<Range> ranges_;
};

// The old sections as a pass read them: where each header begins and the kind of options it
// takes; the kind -1 stands for the lines before the first header, which hold no options in a
// file that svnserve accepts.
struct OldSection {
    std::size_t offset;
    int kind;
    bool kept = false;
};

// Whether `result` is the last rebuild of `content`, both without lines at their start that
// svnserve reads differently there (CRs, a byte-order mark that follows them).
bool describes(const RebuildRecord& record, std::string_view content, std::string_view result) {
    if (!record.valid || record.old.data() != content.data() ||
        record.old.size() != content.size() || record.result.data() != result.data() ||
        record.result.size() != result.size())
        return false;
    for (const std::string_view text : {content, result}) {
        const auto start = text.substr(byteordermark(text).size());
        if (!start.empty() && (start[0] == '\r' || start[0] == '\xEF')) return false;
    }
    return true;
}

// Goes through the new content piece by piece. A kept block holds the old entries unchanged,
// read as before as long as each of its parts lands in a section that takes the same kind of
// options as its old one; each old header in it is marked kept and `kept` is told of it. Each
// added line goes to `added` with where it begins in the new content; it may change the
// current kind. False as soon as one of them cannot tell.
template <class Added, class Kept>
bool walk(const RebuildRecord& record, std::vector<OldSection>& sections, Added added, Kept kept) {
    int current = -1;
    // Under which header the lines land: an old one (its index), a new one (-1), none (-2). The
    // rules of one section meet each other, so old lines may join only their own section, or
    // a new header under which no other old section's lines land.
    constexpr std::ptrdiff_t New = -1, None = -2;
    std::ptrdiff_t under = None, joined = None;
    for (const auto& piece : record.pieces) {
        if (piece.kind == RebuildPiece::LineEnd) continue;
        if (piece.kind == RebuildPiece::Added) {
            const auto text = record.result.substr(piece.at, piece.size);
            std::size_t start = 0;
            while (start < text.size()) {
                bool header = false;
                const std::size_t at = piece.at + start;
                if (!added(nextline(text, start).text, at, current, header)) return false;
                if (header) under = New, joined = None;
            }
            continue;
        }
        std::size_t pos = piece.from;
        const std::size_t end = piece.from + piece.size;
        auto after = std::upper_bound(
            sections.begin(), sections.end(), pos,
            [](std::size_t at, const OldSection& section) { return at < section.offset; });
        std::ptrdiff_t index = (after - sections.begin()) - 1;
        auto enter = [&](std::ptrdiff_t at) {
            auto& section = sections[static_cast<std::size_t>(at)];
            section.kept = true;
            current = section.kind;
            under = at;
            kept(section);
        };
        if (index >= 0 && sections[static_cast<std::size_t>(index)].offset == pos) enter(index);
        for (;;) {
            const auto nextindex = static_cast<std::size_t>(index + 1);
            const std::size_t next =
                nextindex < sections.size() ? sections[nextindex].offset : SIZE_MAX;
            const std::size_t partend = std::min(next, end);
            const int kind = index < 0 ? -1 : sections[static_cast<std::size_t>(index)].kind;
            if (partend > pos && kind != -1) {
                if (kind != current) return false;
                if (under >= 0 && under != index) return false;
                if (under == New) {
                    if (joined != None && joined != index) return false;
                    joined = index;
                }
            }
            if (next >= end) break;
            ++index;
            enter(index);
            pos = next;
        }
    }
    return true;
}

}  // namespace

// A header that an edit added: where it begins in the new content, and the rule it describes.
struct AddedHeader {
    std::string_view name;
    SectionName::Kind kind;
    std::string key;  // rules: the rule it describes
    std::size_t offset;
};

class AuthzRead : public detail::ReadWatch {
public:
    explicit AuthzRead(std::string_view read) : check_(read) {
        content = read;
        check_.sectionlist = &*sections_;
    }

    void see(const Entry& entry) override {
        if (!faulty_ && check_.see(entry)) faulty_ = true;
        // A user's rule of r or rw is all that a rule section's lines hold, most often; once
        // the file is refused, nothing more matters.
        if (faulty_)
            deaf = Deaf::Options;
        else if (entry.kind == Entry::Kind::Section)
            deaf = check_.inrules() ? Deaf::UserRules : Deaf::None;
    }

    // The state of the result that accepts() was sure of, whose bytes `result` holds: from
    // this one's and what the rebuild changed, without reading `result`. Of that state, what
    // accepts() asks of an old file, nothing more; its repeats and group graph are known to be
    // sound. None when the changes do not tell.
    std::unique_ptr<AuthzRead> derive(std::string_view result) const {
        if (!derivation_) return nullptr;
        const Derivation& changes = *derivation_;
        auto next = std::make_unique<AuthzRead>(result);
        next->finished = true;
        next->known_ = true;
        auto& sections = *next->sections_;
        const auto& old = *sections_;
        std::size_t header = 0;
        for (const auto& piece : changes.pieces) {
            if (piece.kind == RebuildPiece::Added) {
                for (; header < changes.headers.size() &&
                       changes.headers[header].offset < piece.at + piece.size;
                     ++header) {
                    const auto& added = changes.headers[header];
                    const std::size_t rule = added.kind == SectionName::Kind::Rules
                                                 ? next->check_.rules_.add(added.key, {}, {0, {}})
                                                 : SIZE_MAX;
                    sections.push_back({added.offset, added.kind, rule});
                }
            } else if (piece.kind == RebuildPiece::Kept) {
                auto section = std::lower_bound(old.begin(), old.end(), piece.from,
                                                [](const AuthzCheck::Section& at,
                                                   std::size_t from) { return at.offset < from; });
                for (; section != old.end() && section->offset < piece.from + piece.size;
                     ++section) {
                    const std::size_t rule =
                        section->rule == SIZE_MAX
                            ? SIZE_MAX
                            : next->check_.rules_.add(check_.rules_.key(section->rule), {},
                                                      {0, {}});
                    sections.push_back(
                        {piece.at + (section->offset - piece.from), section->kind, rule});
                }
            }
        }
        if (header != changes.headers.size()) return nullptr;
        next->check_.groups_ = changes.groups;
        next->check_.aliases_ = changes.aliases;
        return next;
    }

    // Whether accepts() was sure of a result, whose state derive() then finds.
    bool derivable() const { return derivation_.has_value(); }

    // How this state differs from `other` in what accepts() asks of an old file; empty when
    // in nothing.
    std::string differencefrom(const AuthzRead& other) const {
        const auto& mine = *sections_;
        const auto& theirs = *other.sections_;
        if (mine.size() != theirs.size())
            return std::to_string(mine.size()) + " sections, not " + std::to_string(theirs.size());
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const auto& a = mine[i];
            const auto& b = theirs[i];
            const std::string at = "section " + std::to_string(i) + ": ";
            if (a.offset != b.offset || a.kind != b.kind) return at + "place or kind";
            if ((a.rule == SIZE_MAX) != (b.rule == SIZE_MAX)) return at + "rule or none";
            if (a.rule != SIZE_MAX &&
                (check_.rules_.key(a.rule) != other.check_.rules_.key(b.rule) ||
                 check_.rules_.hash(a.rule) != other.check_.rules_.hash(b.rule)))
                return at + "rule key";
        }
        if (check_.groups_.size() != other.check_.groups_.size()) return "the number of groups";
        for (const auto& [name, group] : check_.groups_) {
            const auto found = other.check_.groups_.find(name);
            if (found == other.check_.groups_.end()) return "group " + name + " not there";
            if (found->second.offset != group.offset || found->second.members != group.members)
                return "group " + name;
        }
        if (check_.aliases_.size() != other.check_.aliases_.size()) return "the number of aliases";
        for (const auto& [name, alias] : check_.aliases_) {
            const auto found = other.check_.aliases_.find(name);
            if (found == other.check_.aliases_.end() || found->second.offset != alias.offset ||
                found->second.value != alias.value)
                return "alias " + name;
        }
        return {};
    }

    bool faulty() const { return faulty_; }

    bool accepts(std::string_view result) {
        // A state derived from changes belongs to a file that was accepted as a whole.
        if (!finished || faulty_ || (!known_ && (check_.repeats() || check_.finish())))
            return false;
        const RebuildRecord& record = lastrebuild();
        if (!describes(record, content, result)) return false;
        Reused<std::vector<OldSection>> reused;
        std::vector<OldSection>& old = *reused;
        // By index into memory sized once: a call for each section costs more than its copy.
        old.resize(sections_->size());
        for (std::size_t i = 0; i < old.size(); ++i)
            old[i] = {(*sections_)[i].offset, static_cast<int>((*sections_)[i].kind)};

        std::vector<AddedHeader> headers;
        std::unordered_map<std::string, Group> groups;
        std::vector<NamedRule> named;
        SectionName read;
        auto added = [&](std::string_view line, std::size_t at, int& current, bool& header) {
            const Entry entry = readline(line, current != -1);
            switch (entry.kind) {
                case Entry::Kind::Empty:
                case Entry::Kind::Comment:
                    return true;
                case Entry::Kind::Bad:
                    return false;
                case Entry::Kind::Section:
                    readsectionname(entry.name, read);
                    if (read.kind == SectionName::Kind::Invalid) return false;
                    headers.push_back(
                        {entry.name, read.kind,
                         read.kind == SectionName::Kind::Rules ? read.key : std::string(), at});
                    current = static_cast<int>(read.kind);
                    header = true;
                    return true;
                case Entry::Kind::Option:
                    break;
            }
            const bool decorated = entry.name.empty() || isdecorated(entry.name);
            if (current == static_cast<int>(SectionName::Kind::Groups)) {
                if (decorated) return false;
                Group group{{0, {}}, groupmembers(entry.value), at};
                return groups.emplace("@" + std::string(entry.name), std::move(group)).second;
            }
            // A new alias, an inverted rule or an alias rule meets the other rules of its
            // section in ways that only the whole file shows.
            if (current == static_cast<int>(SectionName::Kind::Aliases)) return false;
            if (accessfault(entry.name, entry.value)) return false;
            const std::string_view who = entry.name;
            if (!who.empty() && (who[0] == '~' || who[0] == '&')) return false;
            if (!who.empty() && who[0] == '@') named.push_back({who, {}});
            return true;
        };
        if (!walk(record, old, added, [](const OldSection&) {})) return false;

        // A new header may repeat neither an old one that stays nor another new one, by name
        // or by the rule it describes.
        for (std::size_t i = 0; i < headers.size(); ++i) {
            for (std::size_t k = 0; k < i; ++k)
                if (headers[k].name == headers[i].name ||
                    (!headers[i].key.empty() && headers[k].key == headers[i].key))
                    return false;
            // The same name is the same rule, and a name that is no rule is [groups] or
            // [aliases]: the same kind.
            const std::string& key = headers[i].key;
            const std::uint32_t hash = key.empty() ? 0 : RuleSet::hashof(key);
            for (std::size_t k = 0; k < old.size(); ++k) {
                if (!old[k].kept) continue;
                const auto& section = (*sections_)[k];
                if (key.empty()
                        ? section.kind == headers[i].kind
                        : section.rule != SIZE_MAX && check_.rules_.hash(section.rule) == hash &&
                              check_.rules_.key(section.rule) == key)
                    return false;
            }
        }

        // Definitions: one that goes must come back under its name, so that every old rule
        // still names something; a changed or new one puts the group graph to the test again.
        // The result's definitions, where they stand in it, are what derive() gives on.
        const KeptRanges keptranges(record);
        bool changed = !groups.empty();
        for (const auto& [name, group] : check_.groups_) {
            const std::size_t moved = keptranges.movedto(group.offset);
            const bool stays = moved != SIZE_MAX;
            if (stays && groups.count(name)) return false;
            if (!stays && !groups.count(name)) return false;
            if (stays) groups.emplace(name, Group{{0, {}}, group.members, moved});
        }
        std::unordered_map<std::string, Alias> aliases;
        for (const auto& [name, alias] : check_.aliases_) {
            const std::size_t moved = keptranges.movedto(alias.offset);
            if (moved == SIZE_MAX) return false;
            aliases.emplace(name, Alias{alias.value, moved});
        }
        if (!changed) {
            for (const auto& rule : named) {
                const std::string name(rule.name);
                if (name[0] == '@' && !check_.groups_.count(name)) return false;
                if (name[0] == '&' && !check_.aliases_.count(name)) return false;
            }
        } else {
            AuthzCheck graph(result);
            graph.groups_ = groups;
            for (const auto& group : graph.groups_) graph.order_.push_back(&group.first);
            graph.aliases_ = check_.aliases_;
            graph.namedrules_ = std::move(named);
            if (graph.finish()) return false;
        }
        derivation_ =
            Derivation{record.pieces, std::move(headers), std::move(groups), std::move(aliases)};
        return true;
    }

private:
    AuthzCheck check_;
    Reused<std::vector<AuthzCheck::Section>> sections_;
    bool faulty_ = false;
    bool known_ = false;  // derived from changes, not read: accepted as a whole
    // What a result of which accepts() was sure changed: the rebuild's pieces and the headers
    // it added, and its groups and aliases, each with where it begins in the result.
    struct Derivation {
        std::vector<RebuildPiece> pieces;
        std::vector<AddedHeader> headers;
        std::unordered_map<std::string, Group> groups;
        std::unordered_map<std::string, Alias> aliases;
    };
    std::optional<Derivation> derivation_;
};

class PasswdRead : public detail::ReadWatch {
public:
    explicit PasswdRead(std::string_view read) {
        content = read;
        deaf = Deaf::Options;  // only the headers and the bad lines matter here
    }

    void see(const Entry& entry) override {
        if (entry.kind == Entry::Kind::Bad) faulty_ = true;
        if (entry.kind != Entry::Kind::Section) return;
        const bool users = equalsnocase(entry.name, "users");
        users_ = users_ || users;
        sections_.push_back({static_cast<std::size_t>(entry.whole.data() - content.data()),
                             entry.name.empty() ? 0 : 1});
        usersections_.push_back(users);
    }

    bool accepts(std::string_view result) {
        if (!finished || faulty_ || !users_) return false;
        const RebuildRecord& record = lastrebuild();
        if (!describes(record, content, result)) return false;
        bool users = false;
        auto added = [&](std::string_view line, std::size_t, int& current, bool& header) {
            const Entry entry = readline(line, current == 1);
            if (entry.kind == Entry::Kind::Bad) return false;
            if (entry.kind == Entry::Kind::Section) {
                header = true;
                current = entry.name.empty() ? 0 : 1;
                users = users || equalsnocase(entry.name, "users");
            }
            return true;
        };
        auto kept = [&](const OldSection& section) {
            users = users || usersections_[static_cast<std::size_t>(&section - sections_.data())];
        };
        return walk(record, sections_, added, kept) && users;
    }

private:
    std::vector<OldSection> sections_;
    std::vector<bool> usersections_;
    bool faulty_ = false, users_ = false;
};

namespace {

// The access file as this thread last wrote it, and the state of the file that the edit changed
// with what it changed: the next edit of the same bytes derives their state from these instead
// of reading them for the check.
struct Written {
    std::string bytes;
    std::unique_ptr<AuthzRead> state;
};

Written& lastwritten() {
    static thread_local Written written;
    return written;
}

}  // namespace

namespace detail {
std::string writtenstatedifference(std::string_view content) {
    const Written& written = lastwritten();
    if (!written.state || std::string_view(written.bytes) != content) return "no state kept";
    const auto derived = written.state->derive(content);
    if (!derived) return "no state kept";
    AuthzRead read(content);
    ReadWatch* const before = readwatch;
    readwatch = &read;
    readentries(content, [](const Entry&) {});
    readwatch = before;
    if (read.faulty()) return "the file is refused";
    return derived->differencefrom(read);
}
}  // namespace detail

CheckedRead::CheckedRead(bool authz, std::string_view content) {
    if (authz) {
        Written& written = lastwritten();
        if (written.state && std::string_view(written.bytes) == content)
            authz_ = written.state->derive(content);
        // Its memory goes back before a new state takes some.
        written.state.reset();
        if (authz_) {
            stopped_ = true;  // nothing to watch
            return;
        }
        authz_ = std::make_unique<AuthzRead>(content);
    } else {
        passwd_ = std::make_unique<PasswdRead>(content);
    }
    previous_ = detail::readwatch;
    detail::readwatch = authz_ ? static_cast<detail::ReadWatch*>(authz_.get()) : passwd_.get();
}

CheckedRead::~CheckedRead() {
    stop();
}

void CheckedRead::stop() {
    if (!stopped_) detail::readwatch = previous_;
    stopped_ = true;
}

bool CheckedRead::accepts(std::string_view result) {
    stop();
    return authz_ ? authz_->accepts(result) : passwd_->accepts(result);
}

void CheckedRead::keepwritten(std::string& result) {
    if (!authz_ || !authz_->derivable()) return;
    Written& last = lastwritten();
    last.state = std::move(authz_);
    std::swap(last.bytes, result);
}

std::optional<Fault> authzfault(std::string_view content) {
    AuthzCheck check(content);
    std::optional<Fault> first;
    readentries(content, [&](const Entry& entry) {
        if (!first) first = check.see(entry);
    });
    if (auto repeat = check.repeats(first ? first->line - 1 : SIZE_MAX)) return repeat;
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
