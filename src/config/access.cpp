#include "config/access.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "config/authzsections.h"
#include "config/configfile.h"
#include "config/faults.h"
#include "config/files.h"
#include "config/installation.h"

// What svnserve 1.14 grants at a repository's root, the way its access check arrives there:
//
// - A section's rules that match a user are added up (read, or read and write). A section
//   applies to the user when one of its rules matches; the global root section [/] applies to
//   everyone, granting nothing to those it does not name, and without one svnserve puts such
//   an empty root rule in its place.
// - Of a section for every repository and one for this repository that describe the same path,
//   the repository's counts when it applies to the user, else the global one.
// - The check of "/" walks one empty path segment below the root: the glob sections that match
//   it ("/*", "/**", a segment of stars only, and these followed by "/**") decide when any of
//   them applies, the one latest in the file winning; otherwise the root section does.
namespace orvane {

namespace {

using Bits = unsigned;
constexpr Bits Read = 1, Write = 2;

Bits bitsof(std::string_view value) {
    Bits bits = 0;
    for (char c : value) {
        if (c == 'r') bits |= Read;
        if (c == 'w') bits |= Write;
    }
    return bits;
}

std::string accesstext(Bits bits) {
    return bits & Write ? "rw" : bits & Read ? "r" : "";
}

// An option's lines as written, continuation lines after a space, without line ends.
std::string writtenas(const Entry& entry) {
    std::string text;
    std::size_t start = 0;
    for (unsigned i = 0; i < entry.count && start < entry.whole.size(); ++i) {
        auto line = nextline(entry.whole, start).text;
        line = i == 0 ? skipcr(line) : svnstripped(line);
        while (!line.empty() && issvnspace(line.back())) line.remove_suffix(1);
        if (i > 0) text += ' ';
        text.append(line);
    }
    return text;
}

// Where a section's path stands for the check of "/".
enum class Place { Elsewhere, Root, BelowRoot };

// The path part of a rule key: one line per segment, its kind letter then its pattern.
Place placeof(std::string_view path) {
    std::vector<std::string_view> pieces;
    while (!path.empty()) {
        const auto end = path.find('\n');
        pieces.push_back(path.substr(0, end));
        path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    }
    if (pieces.empty()) return Place::Root;
    // A segment that matches an empty one: "*", or a pattern of stars alone.
    auto empties = [](std::string_view piece) {
        if (piece == "A") return true;
        if (piece.size() < 2 || piece[0] != 'M') return false;
        return piece.find_first_not_of('*', 1) == std::string_view::npos;
    };
    std::size_t at = 0;
    const bool deep = pieces[0] == "D";
    if (deep) ++at;
    if (at == pieces.size()) return Place::BelowRoot;  // "/**", which matches every level
    if (!empties(pieces[at])) return Place::Elsewhere;
    ++at;
    if (at < pieces.size() && pieces[at] == "D") ++at;
    return at == pieces.size() ? Place::BelowRoot : Place::Elsewhere;
}

struct Written {
    std::string text;
    Bits bits;
};

struct Named {
    std::string name;
    std::size_t line;
};

// A rule section that can decide the access at the root, with its rules sorted by whom they
// name.
struct Section {
    std::size_t sequence = 0;  // file order of the rule sections; 0 for svnserve's own root rule
    bool global = true;        // for every repository
    bool root = false;         // for the repository's root itself
    bool everyone = false;     // the root rule for every repository, which applies to everyone
    std::string header;        // "[name]", empty for svnserve's own root rule
    std::vector<Written> lines;
    std::vector<std::size_t> anonymous, authenticated;  // the token rules that match them
    std::unordered_map<std::string, std::vector<std::size_t>> plain;  // a user by name
    std::vector<Named> aliases, groups, invertedusers, invertedaliases, invertedgroups;
    // After the file: aliases resolved to their users.
    std::unordered_map<std::string, std::vector<std::size_t>> aliased;
    std::vector<Named> inverted;  // users, aliases resolved

    void add(std::string_view name, const Entry& entry) {
        const std::size_t index = lines.size();
        lines.push_back({writtenas(entry), bitsof(entry.value)});
        const bool negated = !name.empty() && name[0] == '~';
        const std::string_view who = negated ? name.substr(1) : name;
        if (who == "*") {
            anonymous.push_back(index);
            authenticated.push_back(index);
        } else if (who == "$anonymous") {
            (negated ? authenticated : anonymous).push_back(index);
        } else if (who == "$authenticated") {
            (negated ? anonymous : authenticated).push_back(index);
        } else if (!who.empty() && who[0] == '@') {
            (negated ? invertedgroups : groups).push_back({std::string(who), index});
        } else if (!who.empty() && who[0] == '&') {
            (negated ? invertedaliases : aliases).push_back({std::string(who), index});
        } else if (negated) {
            invertedusers.push_back({std::string(who), index});
        } else {
            plain[std::string(who)].push_back(index);
        }
    }
};

// Groups and aliases as svnserve expands them.
struct Names {
    std::map<std::string, std::vector<std::string>> groups;  // "@name" -> members as written
    std::map<std::string, std::string> aliases;              // "&name" -> user
    std::map<std::string, std::unordered_set<std::string>> expanded;

    // Every user of a group, through nested groups and aliases.
    const std::unordered_set<std::string>& members(const std::string& group) {
        const auto done = expanded.find(group);
        if (done != expanded.end()) return done->second;
        std::unordered_set<std::string> users, seen;
        collect(group, users, seen);
        return expanded.emplace(group, std::move(users)).first->second;
    }

    void collect(const std::string& group, std::unordered_set<std::string>& users,
                 std::unordered_set<std::string>& seen) {
        if (!seen.insert(group).second) return;  // svnserve refuses a cycle; never loop on one
        const auto found = groups.find(group);
        if (found == groups.end()) return;
        for (const auto& member : found->second) {
            if (member[0] == '@') {
                collect(member, users, seen);
            } else if (member[0] == '&') {
                const auto alias = aliases.find(member);
                if (alias != aliases.end()) users.insert(alias->second);
            } else {
                users.insert(member);
            }
        }
    }
};

// One section's answer for one user or anonymous connection.
struct Verdict {
    bool applies = false;
    Bits bits = 0;
    std::vector<std::size_t> lines;  // the rules that match
};

class Model {
public:
    Model(std::string_view content, const std::string& item) : item_(item) {
        if (const auto fault = authzfault(content)) {
            refusal_ = fault->text.empty() ? fault->reason : fault->text;
            return;
        }
        read(content);
        for (auto& [path, pair] : paths_) {
            for (Section* section : {pair.first.get(), pair.second.get()})
                if (section) resolve(*section);
        }
        if (!root().first) {
            // svnserve's own rule for the root, granting nothing, in place of a missing [/].
            root().first = std::make_unique<Section>();
            root().first->root = root().first->everyone = true;
        }
    }

    Effective answer(const std::optional<std::string>& user) {
        if (refusal_) return {"", *refusal_};
        const Section* decider = nullptr;
        Verdict decided;
        // Below the root: the latest of the matching glob sections that apply.
        for (auto& [path, pair] : paths_) {
            if (path.empty()) continue;
            const Section* section = nullptr;
            const Verdict verdict = choose(pair, user, section);
            if (section && (!decider || section->sequence > decider->sequence)) {
                decider = section;
                decided = verdict;
            }
        }
        if (!decider) decided = choose(root(), user, decider);
        Effective result{accesstext(decided.bits), {}};

        // Nothing to explain when the user's own rule in [item:/] gives the answer.
        const bool own = !decider->global && decider->root;
        if (own && user) {
            const auto found = decider->plain.find(*user);
            if (found != decider->plain.end())
                for (std::size_t line : found->second)
                    if (decider->lines[line].bits == decided.bits) return result;
        }
        std::string lines;
        for (std::size_t line : decided.lines) {
            if (decider->lines[line].bits != decided.bits) continue;
            if (!lines.empty()) lines += '\n';
            lines += decider->lines[line].text;
        }
        if (own)
            result.because = lines;
        else
            result.because =
                decider->header + (lines.empty() || decider->header.empty() ? "" : " ") + lines;
        return result;
    }

private:
    using Pair = std::pair<std::unique_ptr<Section>, std::unique_ptr<Section>>;  // global, own

    Pair& root() { return paths_[std::string()]; }

    void read(std::string_view content) {
        std::size_t sequence = 0;
        Section* current = nullptr;
        auto kind = SectionName::Kind::Invalid;
        readconfig(content, [&](const Entry& entry) {
            if (entry.kind == Entry::Kind::Section) {
                current = nullptr;
                const auto name = readsectionname(entry.name);
                kind = name.kind;
                if (kind != SectionName::Kind::Rules) return;
                ++sequence;
                if (!name.repository.empty() && name.repository != item_) return;
                const auto path = std::string_view(name.key).substr(name.key.find('\n') + 1);
                if (placeof(path) == Place::Elsewhere) return;
                auto& pair = paths_[std::string(path)];
                auto& slot = name.repository.empty() ? pair.first : pair.second;
                slot = std::make_unique<Section>();
                current = slot.get();
                current->sequence = sequence;
                current->global = name.repository.empty();
                current->root = name.root;
                current->everyone = current->global && name.root;
                current->header = "[" + std::string(entry.name) + "]";
                return;
            }
            if (entry.kind != Entry::Kind::Option) return;
            if (kind == SectionName::Kind::Groups)
                names_.groups["@" + std::string(entry.name)] = groupmembers(entry.value);
            else if (kind == SectionName::Kind::Aliases)
                names_.aliases["&" + std::string(entry.name)] = std::string(entry.value);
            else if (current)
                current->add(entry.name, entry);
        });
    }

    // An alias rule stands for the alias's value: a group's rule when that names a group,
    // else the rule of a user of exactly that name.
    void resolve(Section& section) {
        for (const auto& alias : section.aliases) {
            const auto found = names_.aliases.find(alias.name);
            if (found == names_.aliases.end()) continue;
            if (isgroupname(found->second))
                section.groups.push_back({found->second, alias.line});
            else
                section.aliased[found->second].push_back(alias.line);
        }
        section.inverted = section.invertedusers;
        for (const auto& alias : section.invertedaliases) {
            const auto found = names_.aliases.find(alias.name);
            if (found == names_.aliases.end()) continue;
            if (isgroupname(found->second))
                section.invertedgroups.push_back({found->second, alias.line});
            else
                section.inverted.push_back({found->second, alias.line});
        }
    }

    static bool isgroupname(const std::string& name) { return !name.empty() && name[0] == '@'; }

    Verdict verdictof(const Section& section, const std::optional<std::string>& user) {
        Verdict verdict;
        auto take = [&](std::size_t line) { verdict.lines.push_back(line); };
        if (!user) {
            for (std::size_t line : section.anonymous) take(line);
        } else {
            for (std::size_t line : section.authenticated) take(line);
            for (const auto* users : {&section.plain, &section.aliased}) {
                const auto found = users->find(*user);
                if (found != users->end())
                    for (std::size_t line : found->second) take(line);
            }
            // A rule for a group without members counts for nobody, inverted or not.
            for (const auto& group : section.groups) {
                const auto& members = names_.members(group.name);
                if (members.count(*user)) take(group.line);
            }
            for (const auto& group : section.invertedgroups) {
                const auto& members = names_.members(group.name);
                if (!members.empty() && !members.count(*user)) take(group.line);
            }
            for (const auto& other : section.inverted)
                if (other.name != *user) take(other.line);
        }
        std::sort(verdict.lines.begin(), verdict.lines.end());  // in the file's order
        verdict.applies = section.everyone || !verdict.lines.empty();
        for (std::size_t line : verdict.lines) verdict.bits |= section.lines[line].bits;
        return verdict;
    }

    // The repository's own section when it applies, else the global one when that applies.
    Verdict choose(const Pair& pair, const std::optional<std::string>& user,
                   const Section*& chosen) {
        chosen = nullptr;
        if (pair.second) {
            Verdict own = verdictof(*pair.second, user);
            if (own.applies) {
                chosen = pair.second.get();
                return own;
            }
        }
        if (pair.first) {
            Verdict global = verdictof(*pair.first, user);
            if (global.applies) {
                chosen = pair.first.get();
                return global;
            }
        }
        return {};
    }

    std::string item_;
    std::optional<std::string> refusal_;
    Names names_;
    std::map<std::string, Pair> paths_;  // by the path part of the rule key; "" is the root
};

template <class Users>
std::vector<Effective> answersof(std::string_view content, const std::string& item,
                                 const Users& users) {
    Model model(content, item);
    std::vector<Effective> answers;
    answers.reserve(users.size());
    for (const auto& user : users) answers.push_back(model.answer(user));
    return answers;
}

}  // namespace

std::vector<Effective> effectiveaccessof(std::string_view content, const std::string& item,
                                         const std::vector<std::optional<std::string>>& users) {
    return answersof(content, item, users);
}

Effective effectiveaccess(const std::string& item, const std::string& user) {
    return effectiveaccess(item, std::vector<std::string>{user}).front();
}

std::vector<Effective> effectiveaccess(const std::string& item,
                                       const std::vector<std::string>& users) {
    const auto content = readshared(AuthzPath);
    return answersof(*content, item, users);
}

Effective anonymousaccess(const std::string& item) {
    const auto content = readshared(AuthzPath);
    return Model(*content, item).answer(std::nullopt);
}

}  // namespace orvane
