#include "config/authz.h"

#include <functional>
#include <map>
#include <set>
#include <utility>

#include "config/authzsections.h"
#include "config/configfile.h"
#include "config/edit.h"
#include "config/files.h"
#include "config/installation.h"
#include "config/messages.h"
#include "config/text.h"

namespace orvane {

namespace {

// The name of a section as read, in memory that serves every section of a pass.
const SectionName& nameof(const Entry& section) {
    static thread_local SectionName name;
    readsectionname(section.name, name);
    return name;
}

// Which kind of section a line belongs to, for the editors below.
SectionName::Kind kindof(const Entry& section) {
    return nameof(section).kind;
}

// A section names repository `item` only where its name holds that name as it stands: most
// sections of a large file are told apart so, without reading their names.
bool maynameitem(const Entry& section, const std::string& item) {
    const std::string_view name = section.name;
    const std::size_t size = item.size();
    if (size == 0) return true;
    // Inline, its first and last bytes before the rest: a search through the C library for
    // each header of a large file costs more than all the others.
    for (std::size_t at = 0; at + size <= name.size(); ++at)
        if (name[at] == item[0] && name[at + size - 1] == item[size - 1] &&
            name.compare(at, size, item) == 0)
            return true;
    return false;
}

// The root section of `item` in the way svnserve reads it: "[item:/]", or any other name
// that describes the same rule, `key`.
bool isrootof(const Entry& section, const std::string& item, const std::string& key) {
    if (!maynameitem(section, item)) return false;
    const auto& name = nameof(section);
    return name.kind == SectionName::Kind::Rules && name.key == key;
}

std::string rootkey(const std::string& item) {
    return readsectionname(rootsectionof(item)).key;
}

bool isof(const Entry& section, const std::string& item) {
    if (!maynameitem(section, item)) return false;
    const auto& name = nameof(section);
    return name.kind == SectionName::Kind::Rules && name.repository == item;
}

// Lines of a rule section that the access dialog cannot show: comments, and the rules of
// groups, aliases, tokens and inversions.
bool ishidden(const Entry& entry) {
    return entry.kind == Entry::Kind::Comment ||
           (entry.kind == Entry::Kind::Option && !isuserrule(entry.name));
}

// The file without the sections that `drops` picks, blank lines gone; the lines of the hidden
// entries of those sections go into `hidden` when it is given.
template <class Drops>
Rebuild without(std::string_view content, Drops drops,
                std::vector<std::string_view>* hidden = nullptr, std::size_t extra = 0) {
    struct Pass {
        Rebuild& output;
        Drops& drops;
        std::vector<std::string_view>* hidden;
        bool dropping = false;
        void operator()(const Entry& entry) {
            if (entry.kind == Entry::Kind::Section) dropping = drops(entry);
            if (!dropping)
                keepentry(output, entry);
            else if (hidden && ishidden(entry))
                hidden->push_back(entry.whole);
        }
        // The sections that stay are kept whole: their options need not be read one by one.
        bool keepsplainoptions() const { return !dropping; }
        std::string_view wantsname() const { return {}; }
        void plainoptions(std::string_view lines) { output.keep(lines); }
    };
    Rebuild output(content, extra);
    readentries(content, Pass{output, drops, hidden});
    return output;
}

// At most the first 20 lines of a rebuilt file, for a message; true when there are more.
bool firstlines(std::string_view content, std::string& lines) {
    std::size_t start = byteordermark(content).size();
    for (int shown = 0; start < content.size(); ++shown) {
        if (shown == 20) return true;
        if (shown > 0) lines.append("\r\n");
        lines.append(nextline(content, start).text);
    }
    return false;
}

// A group's member list without `user`; the separators of the other members stay. A value
// over several lines is written anew on one.
bool dropmember(Rebuild& output, const Entry& entry, const std::string& user) {
    std::vector<std::string> members;
    bool hit = false;
    std::size_t start = 0;
    for (;;) {
        const auto comma = entry.value.find(',', start);
        const auto member = entry.value.substr(start, comma - start);
        if (equalsnocase(svnstripped(member), user))
            hit = true;
        else
            members.emplace_back(member);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (!hit) return false;
    std::string value;
    for (const auto& member : members) {
        if (!value.empty() || &member != &members.front()) value += ',';
        value += member;
    }
    const std::string_view trimmedvalue = svnstripped(value);
    if (entry.count == 1) {
        // Same line, same name and separator; only the list after the separator changes.
        const auto line = firstline(entry);
        const auto separator = separatorof(line);
        std::string text(line.substr(0, separator + 1));
        const auto after = line.substr(separator + 1);
        std::size_t gap = 0;
        while (gap < after.size() && issvnspace(after[gap])) ++gap;
        if (!trimmedvalue.empty())
            text.append(after.substr(0, gap == std::string_view::npos ? 0 : gap))
                .append(trimmedvalue);
        output.add(text);
    } else {
        output.add(std::string(entry.name) + " = " + std::string(trimmedvalue));
    }
    return true;
}

// svnserve ignores the rules of a group without members, "~@group" ones too (also written
// "~&alias" for an alias of "@group"): a deletion that empties a group that such a rule names
// would change what everybody else may do.
bool emptiesinvertedgroup(std::string_view content, const std::string& user) {
    // Most files hold neither "~@" nor "~&": one look through the bytes for "~" tells.
    bool inverts = false;
    for (auto at = content.find('~'); at != std::string_view::npos && at + 1 < content.size();
         at = content.find('~', at + 1))
        if (content[at + 1] == '@' || content[at + 1] == '&') {
            inverts = true;
            break;
        }
    if (!inverts) return false;
    std::map<std::string, std::vector<std::string>> groups;
    std::map<std::string, std::string> aliases;
    std::set<std::string> inverted, invertedaliases;
    auto scope = SectionName::Kind::Invalid;
    readentries(content, [&](const Entry& entry) {
        if (entry.kind == Entry::Kind::Section) scope = kindof(entry);
        if (entry.kind != Entry::Kind::Option) return;
        if (scope == SectionName::Kind::Groups)
            groups["@" + std::string(entry.name)] = groupmembers(entry.value);
        if (scope == SectionName::Kind::Aliases)
            aliases["&" + std::string(entry.name)] = std::string(beforenul(entry.value));
        if (scope == SectionName::Kind::Rules && entry.name.substr(0, 2) == "~@")
            inverted.emplace(entry.name.substr(1));
        if (scope == SectionName::Kind::Rules && entry.name.substr(0, 2) == "~&")
            invertedaliases.emplace(entry.name.substr(1));
    });
    for (const auto& alias : invertedaliases) {
        const auto found = aliases.find(alias);
        if (found != aliases.end() && found->second[0] == '@') inverted.insert(found->second);
    }
    std::set<std::string> seen;
    std::function<bool(const std::string&, bool)> empty = [&](const std::string& group,
                                                              bool without) {
        if (!seen.insert(group).second) return true;
        for (const auto& member : groups[group]) {
            if (member[0] == '@') {
                if (groups.count(member) && !empty(member, without)) return false;
            } else if (!(without && equalsnocase(member, user))) {
                return false;
            }
        }
        return true;
    };
    for (const auto& group : inverted) {
        if (!groups.count(group)) continue;
        seen.clear();
        const bool before = empty(group, false);
        seen.clear();
        if (!before && empty(group, true)) return true;
    }
    return false;
}

}  // namespace

RuleTable getitemrules(const std::string& item) {
    const auto shared = readshared(AuthzPath);
    const std::string& content = *shared;
    const std::string key = rootkey(item);
    RuleTable rules;
    bool inside = false;
    readentries(content, [&](const Entry& entry) {
        if (entry.kind == Entry::Kind::Section) inside = isrootof(entry, item, key);
        if (inside && entry.kind == Entry::Kind::Option)
            rules.push_back({std::string(entry.name), std::string(entry.value)});
    });
    if (rules.empty()) rules.push_back({});
    return rules;
}

bool dropitemsection(const std::string& item) {
    try {
        editfile(AuthzPath, FileKind::Authz, [&](std::string_view content) {
            return without(content, [&](const Entry& section) { return isof(section, item); })
                .finish();
        });
        return true;
    } catch (const FileError&) {
        return false;
    } catch (const RefusedEdit&) {
        return false;
    }
}

bool saveitemsection(const std::string& item, const std::string& section) {
    // Steps: drop the root section of the repository, keeping the lines the dialog cannot
    // show; then, after one empty line, the dialog's header, those kept lines in their old
    // order, the dialog's rules, and one empty line. One write, so svnserve never sees the
    // repository without its rules.
    try {
        editfile(AuthzPath, FileKind::Authz, [&](std::string_view content) {
            const std::string key = rootkey(item);
            std::vector<std::string_view> kept;
            Rebuild output = without(
                content, [&](const Entry& entry) { return isrootof(entry, item, key); }, &kept,
                section.size() + 16);
            output.add("");
            const auto lines = splitlines(section);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                output.add(lines[i].text);
                if (i == 0)
                    for (const auto whole : kept) output.keep(whole);
            }
            // Like an append of the text: one more line end when the text ends with its own.
            return !section.empty() && section.back() == '\n' ? output.finish() : output.take();
        });
        return true;
    } catch (const FileError&) {
        return false;
    } catch (const RefusedEdit&) {
        return false;
    }
}

void additemsection(const std::string& item) {
    editfile(
        AuthzPath, FileKind::Authz,
        [&](std::string_view content) {
            const std::string key = rootkey(item);
            // The file as it is, its last line ended, then the header. It is kept while it is
            // looked through, so that a large file is on its way to the disk meanwhile.
            Rebuild output(content, item.size() + 8);
            // Only the headers matter: the options are handed on in blocks, unread.
            struct Look {
                const std::string& item;
                const std::string& key;
                Rebuild& output;
                bool there = false;
                void operator()(const Entry& entry) {
                    if (entry.kind == Entry::Kind::Section && isrootof(entry, item, key))
                        there = true;
                    output.keep(entry.whole);
                }
                bool keepsplainoptions() const { return true; }
                std::string_view wantsname() const { return {}; }
                void plainoptions(std::string_view lines) { output.keep(lines); }
            } look{item, key, output};
            readentries(content, look);
            if (look.there) return std::string(content);
            output.add("[" + rootsectionof(item) + "]");
            return output.take();
        },
        true);
}

namespace {

// The access file without the user's own rules, from every rule section, and with the user out
// of every group; no definition of a group or an alias goes.
std::string withoutuser(std::string_view content, const std::string& user) {
    struct Pass {
        Rebuild& rebuilt;
        const std::string& user;
        bool leavegroups;
        // Groups, aliases, or (Invalid) rules: the rules of a refused section go as any other's.
        SectionName::Kind scope = SectionName::Kind::Invalid;
        bool inrules() const { return scope == SectionName::Kind::Invalid; }
        void operator()(const Entry& entry) {
            if (entry.kind == Entry::Kind::Section) scope = definitionskind(entry.name);
            if (entry.kind == Entry::Kind::Option) {
                if (scope == SectionName::Kind::Groups && leavegroups &&
                    dropmember(rebuilt, entry, user))
                    return;
                if (inrules() && equalsnocase(entry.name, user)) return;
            }
            keepentry(rebuilt, entry);
        }
        // Options stay as they stand, but for the user's own rules and the groups' lists.
        bool keepsplainoptions() const { return scope != SectionName::Kind::Groups; }
        std::string_view wantsname() const {
            return inrules() ? std::string_view(user) : std::string_view();
        }
        void plainoptions(std::string_view lines) { rebuilt.keep(lines); }
    };
    Rebuild rebuilt(content);
    readentries(content, Pass{rebuilt, user, !emptiesinvertedgroup(content, user)});
    return rebuilt.finish();
}

}  // namespace

// A missing or empty access file holds no access of the user, and stays as it is.
void removeuserrules(const std::string& user) {
    editfile(
        AuthzPath, FileKind::Authz,
        [&](std::string_view content) {
            return content.empty() ? std::string() : withoutuser(content, user);
        },
        true);
}

bool dropuserrules(const std::string& user) {
    // What the message shows when the rewrite fails: the beginning of the new file.
    std::string beginning;
    bool gathered = false, more = false;
    try {
        editfile(AuthzPath, FileKind::Authz, [&](std::string_view content) {
            std::string output = withoutuser(content, user);
            more = firstlines(output, beginning);
            gathered = true;
            return output;
        });
        return true;
    } catch (const FileError& error) {
        // The reason, then the beginning of what was to be written, if it came that far.
        std::string bytes = error.what();
        if (gathered) bytes += "\r\n" + beginning;
        showmessage({"发生错误:\r\n", "错误", Icon::None, bytes, more ? "\r\n…" : ""});
        return false;
    } catch (const RefusedEdit& refused) {
        showmessage({"发生错误:\r\n" + refusaltext(refused.fault), "错误", Icon::None});
        return false;
    }
}

}  // namespace orvane
