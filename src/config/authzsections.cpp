#include "config/authzsections.h"

#include "config/configfile.h"

#include <vector>

namespace orvane {

namespace {

// Whether a glob segment holds a wildcard, as the server's pattern matcher decides it: "?"
// or "*", or a "[" closed later; a backslash escapes the next character.
bool haswildcard(std::string_view pattern) {
    bool open = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        switch (pattern[i]) {
            case '?':
            case '*':
                return true;
            case '\\':
                if (++i == pattern.size()) return false;
                break;
            case '[':
                open = true;
                break;
            case ']':
                if (open) return true;
                break;
        }
    }
    return false;
}

// Backslash escapes removed; a trailing backslash stays.
std::string unescaped(std::string_view pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
        out += pattern[i];
    }
    return out;
}

enum Segment : char {
    Literal = 'L',
    Prefix = 'P',
    Suffix = 'S',
    Match = 'M',
    Any = 'A',
    Deep = 'D'
};

struct Piece {
    char kind;
    std::string pattern;
};

// One segment of a glob rule, in the server's normal form.
void addglob(std::vector<Piece>& pieces, std::string_view segment) {
    if (!haswildcard(segment)) {
        pieces.push_back({Literal, unescaped(segment)});
        return;
    }
    if (segment == "*" || segment == "**") {
        const bool deep = segment.size() == 2;
        const bool afterdeep = !pieces.empty() && pieces.back().kind == Deep;
        if (deep && afterdeep) return;  // "**/**" is "**"
        if (!deep && afterdeep) {
            pieces.back().kind = Any;  // "**/*" is "*/**"
            pieces.push_back({Deep, {}});
        } else {
            pieces.push_back({deep ? Deep : Any, {}});
        }
        return;
    }
    if (segment[0] == '*' && !haswildcard(segment.substr(1))) {
        pieces.push_back({Suffix, unescaped(segment.substr(1))});
        return;
    }
    if (segment.back() == '*' && segment[segment.size() - 2] != '\\' &&
        !haswildcard(segment.substr(0, segment.size() - 1))) {
        pieces.push_back({Prefix, unescaped(segment.substr(0, segment.size() - 1))});
        return;
    }
    pieces.push_back({Match, std::string(segment)});
}

}  // namespace

std::size_t ownrootheader(std::string_view name) {
    if (name.size() < 3 || name[0] == '/' || name.back() != '/') return 0;
    const std::size_t colon = name.size() - 2;
    return name[colon] == ':' && firstof(name.data(), colon, ':', ':') == colon ? colon : 0;
}

SectionName readsectionname(std::string_view name) {
    SectionName result;
    readsectionname(name, result);
    return result;
}

void readsectionname(std::string_view name, SectionName& result) {
    result.kind = SectionName::Kind::Invalid;
    result.repository.clear();
    result.root = false;
    result.key.clear();
    result.fault = nullptr;
    // The header this program writes, "item:/", most of a large file: the repository before
    // the only ":", the root after it, read as below reads it.
    if (const std::size_t colon = ownrootheader(name)) {
        result.kind = SectionName::Kind::Rules;
        result.repository.append(name.data(), colon);
        result.root = true;
        result.key.append(name.data(), colon).push_back('\n');
        return;
    }
    auto invalid = [&](const char* why) {
        result.kind = SectionName::Kind::Invalid;
        result.fault = why;
    };
    std::string_view rule = name;
    bool glob = false;
    if (!rule.empty() && rule[0] == ':') {
        rule.remove_prefix(1);
        const auto colon = rule.find(':');
        if (colon == std::string_view::npos) return invalid("节的名称中缺少库名");
        if (rule.substr(0, colon) != "glob") return invalid("节的名称中有无效的类型标记");
        glob = true;
        rule.remove_prefix(colon + 1);
    }
    if (!rule.empty() && rule[0] != '/') {
        const auto colon = rule.find(':');
        if (colon != std::string_view::npos) {
            if (colon == 0) return invalid("节的名称中缺少库名");
            result.repository.assign(rule.substr(0, colon));
            rule.remove_prefix(colon + 1);
        }
    }
    if (rule.empty() || rule[0] != '/') {
        result.kind = definitionskind(name);
        if (result.kind != SectionName::Kind::Invalid) return;
        return invalid("这个节的名称既不是 [groups]、[aliases]，也不是一条路径规则");
    }

    // The path: segments between slashes. An empty first segment makes it the root, whatever
    // follows; an empty later one, "." and ".." are refused. The key: the repository, then
    // each segment in the server's normal form, each on a line of its own; a plain path is
    // written straight into it, without any allocation once the key has its room.
    std::vector<Piece> pieces;
    result.key.append(result.repository) += '\n';
    bool any = false;
    std::size_t start = 1;
    for (;;) {
        auto end = rule.find('/', start);
        if (end == std::string_view::npos) end = rule.size();
        const auto segment = rule.substr(start, end - start);
        if (segment.empty()) {
            if (!any) break;
            return invalid("规则的路径不规范：含有空的部分");
        }
        if (segment == ".") return invalid("规则的路径不规范：含有“.”");
        if (segment == "..") return invalid("规则的路径不规范：含有“..”");
        any = true;
        if (glob)
            addglob(pieces, segment);
        else
            result.key.append(1, Literal).append(segment) += '\n';
        if (end == rule.size()) break;
        start = end + 1;
    }
    result.kind = SectionName::Kind::Rules;
    result.root = glob ? pieces.empty() : !any;
    for (const auto& piece : pieces) result.key.append(1, piece.kind).append(piece.pattern) += '\n';
}

SectionName::Kind definitionskind(std::string_view name) {
    if (name == "groups") return SectionName::Kind::Groups;
    if (name == "aliases") return SectionName::Kind::Aliases;
    return SectionName::Kind::Invalid;
}

std::string rootsectionof(const std::string& item) {
    return item + ":/";
}

bool isrootsection(std::string_view name, std::string& item) {
    if (name.size() < 2 || name.substr(name.size() - 2) != ":/") return false;
    // Only what svnserve reads as that repository's root: "[:/]" names none.
    static thread_local SectionName read;
    readsectionname(name, read);
    if (read.kind != SectionName::Kind::Rules || !read.root ||
        read.repository.size() + 2 != name.size())
        return false;
    item = read.repository;
    return true;
}

std::vector<std::string> groupmembers(std::string_view value) {
    // svnserve splits the value as a C string: a NUL byte ends the list.
    value = beforenul(value);
    std::vector<std::string> list;
    std::size_t start = 0;
    for (;;) {
        const auto comma = value.find(',', start);
        const auto member = svnstripped(value.substr(start, comma - start));
        if (!member.empty()) list.emplace_back(member);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return list;
}

bool isuserrule(std::string_view name) {
    return !isdecorated(name);
}

}  // namespace orvane
