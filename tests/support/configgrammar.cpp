#include "support/configgrammar.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

namespace orvane::test::grammar {
namespace {

void remember(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// The standard engines are specified to the bit, the distributions are not: picks are made
// here so that a seed means the same file everywhere.
struct Dice {
    explicit Dice(std::uint64_t seed) : engine(seed) {}
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine() % n); }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    template <class T>
    const T& oneof(const std::vector<T>& items) {
        return items[below(items.size())];
    }
    template <class T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
    }
    std::mt19937_64 engine;
};

const std::string bom = "\xEF\xBB\xBF";
const std::string nul(1, '\0');

// A byte-order mark where a line starts: svnserve skips one at the file's start, after any CRs
// there, and nowhere else.
std::string markbefore(std::size_t kind, const std::string& text) {
    static const std::vector<std::string> prefixes = {bom, "\r" + bom, "\r\r" + bom + "\r"};
    return prefixes[kind % prefixes.size()] + text;
}

// Plain user names: case variants, punctuation, an inner space, 张三 in UTF-8 and in GBK.
const std::vector<std::string> users = {"harry",
                                        "sally",
                                        "Harry",
                                        "bob",
                                        "admin",
                                        "zhou",
                                        "li-si",
                                        "john.doe",
                                        "a b",
                                        "\xE5\xBC\xA0\xE4\xB8\x89",
                                        "\xD5\xC5\xC8\xFD"};
// "admin" is a user and a group at once on purpose.
const std::vector<std::string> groupnames = {"devs", "admin", "team1", "qa"};
const std::vector<std::string> undefinedgroups = {"ghost", "Devs"};
const std::vector<std::string> aliasnames = {"h", "boss", "zhou"};
const std::vector<std::string> repositories = {"alpha", "beta", "Alpha", "proj1", "gamma"};

struct PathChoice {
    std::string written, probe;  // as in the header; a path that it covers
};
const std::vector<PathChoice> paths = {{"/trunk", "/trunk"},
                                       {"/trunk/src", "/trunk/src"},
                                       {"/branches", "/branches"},
                                       {"/docs/read me", "/docs/read me"},
                                       // Wildcards are letters outside a glob rule.
                                       {"/a?b", "/a?b"},
                                       {"/t*", "/t*"},
                                       {"/.x/...", "/.x/..."}};
const std::vector<PathChoice> globs = {{"/trunk/*", "/trunk/x"}, {"/**/secret", "/a/b/secret"},
                                       {"/t*", "/tags"},         {"/*/src", "/trunk/src"},
                                       {"/a?b", "/axb"},         {"/tr?nk/*", "/trunk/x"},
                                       {"/*k", "/trunk"},        {"/b*s", "/branches"},
                                       {"/**/*", "/trunk/src"},  {"/*/**", "/trunk/src"},
                                       {"/a\\?b", "/a?b"},     // escaped: [R:/a?b] in other words
                                       {"/trunk", "/trunk"}};  // [R:/trunk] in other words

// Globs that the check of a repository's root meets: they match its empty first segment.
const std::vector<PathChoice> rootglobs = {
    {"/*", "/x"}, {"/**", "/a/b"}, {"/***", "/x"}, {"/*/**", "/x/y"}};

const std::vector<std::string> separators = {" = ", " = ", " = ",   "=",   " =",  "= ",
                                             ": ",  ":",   "\t=\t", " : ", "\t= "};
const std::vector<std::string> blanks = {"", "", "  ", "\t"};

// No line begins with "=" or ":": Subversion 1.14 then looks for the end of an empty name
// before the start of its buffer, so that what it reads depends on memory it does not own.
struct Line {
    std::string text;
    // Subversion ends no line at a lone CR, so the next line joins this one. Group lines must
    // never join: a joined member list could name a group that names itself, and Subversion
    // then expands without end.
    bool keepsown = false;
};
using Block = std::vector<Line>;

// Every line-end style: one per file, or mixed line by line; sometimes no end on the last line.
std::string assemble(Dice& dice, const std::vector<Line>& lines, bool withbom) {
    static const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
    const std::size_t style = dice.below(100);
    const std::string fixed = style < 30 ? "\n" : style < 65 ? "\r\n" : style < 75 ? "\r" : "";
    const bool openlast = dice.chance(20);
    std::string bytes = withbom ? bom : "";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string end = fixed.empty() ? dice.oneof(ends) : fixed;
        if (end == "\r" && lines[i].keepsown) end = "\r\n";
        bytes += lines[i].text;
        if (i + 1 < lines.size() || !openlast) bytes += end;
    }
    return bytes;
}

// The file's bytes from its lines: in a wild file sometimes a mark before a later line, which
// svnserve refuses; sometimes one before the first line, which it skips.
std::string finished(Dice& dice, bool wild, std::vector<Line>& lines) {
    if (wild && dice.chance(3) && lines.size() > 1) {
        const std::size_t at = 1 + dice.below(lines.size() - 1);
        lines[at].text = markbefore(dice.below(3), lines[at].text);
    }
    if (!lines.empty() && dice.chance(4)) lines[0].text = markbefore(1, lines[0].text);
    return assemble(dice, lines, dice.chance(12));
}

struct AccessMaker {
    explicit AccessMaker(std::uint64_t seed) : dice(seed), wild(dice.chance(50)) {}

    // Faults are drawn only in wild files, so that about half of the files are accepted.
    bool bad(int percent) { return wild && dice.chance(percent); }

    std::string user() {
        const std::string& name = dice.oneof(users);
        remember(file.users, name);
        return name;
    }

    std::string repository() {
        const std::string& name = dice.oneof(repositories);
        remember(file.repositories, name);
        return name;
    }

    std::string access() {
        if (bad(8))
            return dice.oneof<std::string>(
                {"w", "x", "R", "rw # comment", "r;w", "read", "W", "rwx"});
        return dice.oneof<std::string>({"r", "rw", "rw", "r", "", "wr", "r w"});
    }

    std::string rulename() {
        if (bad(8))
            return dice.oneof<std::string>({"@ghost", "@Devs", "&nobody", "$foo", "~~harry", "~*",
                                            "**", "~", "@", "&", "$", "$Anonymous",
                                            "ha" + nul + "rry"});
        const std::size_t kind = dice.below(100);
        if (kind < 40) return user();
        if (kind < 55) return groups.empty() ? user() : "@" + dice.oneof(groups);
        if (kind < 62) return aliases.empty() ? user() : "&" + dice.oneof(aliases);
        if (kind < 68) return "$authenticated";
        if (kind < 72) return "$anonymous";
        if (kind < 78) return "*";
        if (kind < 86) return "~" + user();
        if (kind < 89) return groups.empty() ? user() : "~@" + dice.oneof(groups);
        if (kind < 91) return aliases.empty() ? user() : "~&" + dice.oneof(aliases);
        if (kind < 93) return dice.oneof<std::string>({"~$anonymous", "~$authenticated"});
        return user();
    }

    // Rules, comments, blank lines, continuation lines, and in wild files stray indents.
    void rulebody(Block& block) {
        const std::size_t count = dice.below(5);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t kind = dice.below(100);
            if (kind < 8) {
                block.push_back({"# note"});
            } else if (kind < 14) {
                block.push_back({dice.oneof(blanks)});
                if (bad(10)) block.push_back({" r"});
            } else if (bad(5)) {
                block.push_back({dice.oneof<std::string>({"  # indented", "\t# indented"})});
            } else {
                const std::string name = rulename();
                block.push_back({name + dice.oneof(separators) + access()});
                const auto alias = aliasvalues.find(name.substr(name.find('&') + 1));
                if (name.find('&') != std::string::npos && alias != aliasvalues.end() &&
                    alias->second[0] == '~' && dice.chance(50))
                    block.push_back({alias->second + " = r"});
                // Subversion indents with any white space, form feeds included.
                if (dice.chance(5))
                    block.push_back({dice.oneof<std::string>({" r", "\tw", "  r", "\fr"})});
                if (bad(4)) block.push_back({" x"});
            }
        }
    }

    std::string header() {
        const std::size_t kind = dice.below(100);
        std::string text;
        if (kind < 15) {
            text = "[/]";
        } else if (kind < 55) {
            text = "[" + repository() + ":/]";
        } else if (kind < 80) {
            const PathChoice& path = dice.oneof(paths);
            remember(file.paths, path.probe);
            text = "[" + repository() + ":" + path.written + "]";
        } else {
            const PathChoice& glob = dice.chance(30) ? dice.oneof(rootglobs) : dice.oneof(globs);
            remember(file.paths, glob.probe);
            text = kind < 90 ? "[:glob:" + repository() + ":" + glob.written + "]"
                             : "[:glob:" + glob.written + "]";
        }
        // Text after the closing bracket is ignored by Subversion, and people write it.
        if (dice.chance(5)) text += dice.oneof<std::string>({" trailing", "  ", "# note", "\t"});
        return text;
    }

    // Headers that Subversion refuses, and a few odd ones that it takes.
    std::string oddheader() {
        if (dice.chance(5)) {
            remember(file.repositories, "a b");
            return "[a b:/]";
        }
        const std::string name = repository();
        return dice.oneof<std::string>({"[foo]",
                                        "[" + name + ":]",
                                        "[" + name + ":/trunk/]",
                                        "[:blob:" + name + ":/x]",
                                        "[Groups]",
                                        "[ALIASES]",
                                        "[" + name + ":/trunk//src]",
                                        "[" + name + ":trunk]",
                                        "[:glob:" + name + "]",
                                        "[" + name + ":/",
                                        " [" + name + ":/]",
                                        "[" + name + "/x:/]",
                                        "[:glob::/x]",
                                        "[]",
                                        "[:glob:" + name + ":/trunk]",
                                        "[" + name + ":/trunk]",
                                        "[" + name + ":/trunk/.]",
                                        "[" + name + ":/./trunk]",
                                        "[:glob:" + name + ":/*/.]",
                                        "[" + name + ":/trunk/..]",
                                        "[:glob:/../x]",
                                        "[:glob:/a?b/]",
                                        "[:glob:/a?b]",
                                        "[:glob:/**/**/secret]",
                                        "[/t*]",
                                        "[//]",
                                        "[:/x]",
                                        "[" + name + ":/x" + nul + "]x]"});
    }

    // Each group may name groups defined before it, so there is no cycle, except a group
    // that names itself, which Subversion reports; no other group names that one.
    Block groupsblock(const std::vector<std::string>& defined, std::size_t selfnaming) {
        Block block{{bad(3) ? "[Groups]" : "[groups]"}};
        for (std::size_t i = 0; i < defined.size(); ++i) {
            std::vector<std::string> members;
            const std::size_t count = dice.below(4);
            for (std::size_t m = 0; m < count; ++m) {
                const std::size_t kind = dice.below(100);
                std::vector<std::string> earlier;
                for (std::size_t j = 0; j < i; ++j)
                    if (j != selfnaming) earlier.push_back(defined[j]);
                if (bad(6))
                    // svnserve reads the list up to a NUL byte only.
                    members.push_back(dice.oneof<std::string>(
                        {"@ghost", "&nobody", "@Devs", user() + nul + "@ghost"}));
                else if (kind < 55 || (kind < 75 && earlier.empty()) ||
                         (kind >= 75 && aliases.empty()))
                    members.push_back(user());
                else if (kind < 75)
                    members.push_back("@" + dice.oneof(earlier));
                else
                    members.push_back("&" + dice.oneof(aliases));
            }
            if (i == selfnaming)
                members.insert(
                    members.begin() + static_cast<std::ptrdiff_t>(dice.below(members.size() + 1)),
                    "@" + defined[i]);
            const std::string comma = dice.oneof<std::string>({", ", ",", " , ", ",  "});
            std::string list;
            for (const auto& member : members) list += (list.empty() ? "" : comma) + member;
            std::string name = defined[i];
            if (bad(5)) name = dice.oneof<std::string>({"@" + name, "$x", "~x", "*", "&x"});
            block.push_back({name + dice.oneof(separators) + list, true});
            if (dice.chance(5))
                block.push_back({dice.oneof<std::string>({"  ", "\t, "}) + user(), true});
            if (bad(5)) block.push_back({defined[i] + " = " + user(), true});
            if (dice.chance(6)) block.push_back({dice.chance(50) ? "# team" : "", true});
        }
        return block;
    }

    Block aliasesblock() {
        Block block{{bad(3) ? "[ALIASES]" : "[aliases]"}};
        for (const auto& alias : definedaliases) {
            std::string name = alias;
            if (bad(5)) name = dice.oneof<std::string>({"~" + alias, "@" + alias, "$" + alias});
            // An alias's value takes the rule's place: "@name" is a group there, and "~name"
            // meets the section's inverted rule of that name.
            std::string value = dice.chance(5) ? "" : user();
            if (dice.chance(6) && !groups.empty()) value = "@" + dice.oneof(groups);
            if (bad(6)) value = dice.oneof<std::string>({"~" + user(), "@ghost"});
            aliasvalues[alias] = value;
            block.push_back({name + dice.oneof(separators) + value});
            if (bad(5)) block.push_back({alias + " = " + user()});
        }
        return block;
    }

    AccessFile make() {
        std::vector<std::string> defined = groupnames;
        dice.shuffle(defined);
        defined.resize(dice.below(4));
        const std::size_t selfnaming =
            !defined.empty() && bad(15) ? dice.below(defined.size()) : defined.size();
        for (std::size_t i = 0; i < defined.size(); ++i)
            if (i != selfnaming) groups.push_back(defined[i]);
        // Rules may still name the self-naming group, and undefined ones in wild files.
        if (selfnaming < defined.size() && dice.chance(50)) groups.push_back(defined[selfnaming]);
        if (wild && dice.chance(10)) groups.push_back(dice.oneof(undefinedgroups));
        definedaliases = aliasnames;
        dice.shuffle(definedaliases);
        definedaliases.resize(dice.below(3));
        aliases = definedaliases;
        if (wild && dice.chance(10)) aliases.push_back("nobody");

        std::vector<Block> blocks;
        if (!defined.empty() || dice.chance(10)) blocks.push_back(groupsblock(defined, selfnaming));
        if (!definedaliases.empty() || dice.chance(8)) blocks.push_back(aliasesblock());
        const std::size_t sections = dice.below(5);
        for (std::size_t i = 0; i < sections; ++i) {
            Block block{{header()}};
            rulebody(block);
            blocks.push_back(block);
        }
        if (bad(12)) {
            Block block{{oddheader()}};
            rulebody(block);
            blocks.push_back(block);
        }
        if (bad(10) && !blocks.empty()) {
            // The same header twice, the body never reached.
            Block block{{dice.oneof(blocks).front().text}};
            rulebody(block);
            blocks.push_back(block);
        }
        if (bad(6)) {
            // Two names of one rule: a glob without wildcards is a literal path.
            const std::string name = repository();
            blocks.push_back({{"[:glob:" + name + ":/same]"}});
            blocks.push_back({{dice.oneof<std::string>(
                {"[" + name + ":/same]", "[:glob:" + name + ":/sa\\me]", "[" + name + "://]"})}});
        }
        dice.shuffle(blocks);

        std::vector<Line> lines;
        if (dice.chance(15)) lines.push_back({"# access rules"});
        if (dice.chance(10)) lines.push_back({""});
        if (bad(6)) lines.push_back({"harry = rw"});
        if (bad(4)) lines.push_back({" harry = r"});
        for (const auto& block : blocks) lines.insert(lines.end(), block.begin(), block.end());
        file.bytes = finished(dice, wild, lines);
        file.paths.insert(file.paths.begin(), "/");
        return file;
    }

    Dice dice;
    bool wild;
    std::vector<std::string> groups;   // the names rules may give after "@"
    std::vector<std::string> aliases;  // after "&"
    std::vector<std::string> definedaliases;
    std::map<std::string, std::string> aliasvalues;  // as the aliases block defines them
    AccessFile file;
};

// Login names: case variants of one another, punctuation, an inner space, 张三 twice.
const std::vector<std::string> logins = {"harry",
                                         "sally",
                                         "Harry",
                                         "HARRY",
                                         "zhou",
                                         "john.doe",
                                         "li-si",
                                         "bob",
                                         "admin",
                                         "a b",
                                         "\xE5\xBC\xA0\xE4\xB8\x89",
                                         "\xD5\xC5\xC8\xFD"};
// svnserve's password ends at a NUL byte.
const std::vector<std::string> passwords = {"x",
                                            "secret",
                                            "123456",
                                            "a b",
                                            "x=y",
                                            "x:y",
                                            "50%off",
                                            "#hash",
                                            "p@ss",
                                            "  spaced  ",
                                            "",
                                            "t\tab",
                                            "\xC3\xA9t\xC3\xA9",
                                            "x" + nul + "y"};

struct PasswordMaker {
    explicit PasswordMaker(std::uint64_t seed) : dice(seed), wild(dice.chance(50)) {}

    bool bad(int percent) { return wild && dice.chance(percent); }

    std::string login() {
        const std::string& name = dice.oneof(logins);
        remember(file.users, name);
        return name;
    }

    void options(Block& block, std::size_t most) {
        const std::size_t count = dice.below(most + 1);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t kind = dice.below(100);
            if (kind < 8) {
                block.push_back({"# accounts"});
            } else if (kind < 14) {
                block.push_back({dice.oneof(blanks)});
                if (bad(10)) block.push_back({"  stray"});
            } else if (bad(8)) {
                block.push_back({dice.oneof<std::string>({"bad line", "ha" + nul + "rry = x"})});
            } else if (bad(4)) {
                block.push_back({" # indented"});
            } else {
                block.push_back({login() + dice.oneof(separators) + dice.oneof(passwords)});
                if (dice.chance(6))
                    block.push_back({dice.oneof<std::string>({"  more", "\tand more"})});
            }
        }
    }

    PasswordFile make() {
        std::vector<Block> blocks;
        if (!bad(25)) {
            std::string header =
                dice.oneof<std::string>({"[users]", "[users]", "[users]", "[Users]", "[USERS]",
                                         "[users] # accounts", "[users]  "});
            if (bad(8))
                header = dice.oneof<std::string>({"[ users ]", "[users", " [users]", "[user]"});
            Block block{{header}};
            options(block, 5);
            blocks.push_back(block);
        }
        // Subversion merges a second [users] into the first.
        if (dice.chance(8)) {
            Block block{{dice.oneof<std::string>({"[users]", "[Users]"})}};
            options(block, 2);
            blocks.push_back(block);
        }
        // A section without a name opens none: the names after it have no section.
        if (bad(6)) {
            Block block{{"[]"}};
            options(block, 2);
            blocks.push_back(block);
        }
        const std::size_t others = dice.chance(30) ? 1 + dice.below(2) : 0;
        for (std::size_t i = 0; i < others; ++i) {
            // [DEFAULT] is rare: svnserve takes its names as logins too.
            Block block{{dice.chance(10)
                             ? "[DEFAULT]"
                             : dice.oneof<std::string>({"[general]", "[groups]", "[other]"})}};
            options(block, 2);
            blocks.push_back(block);
        }
        dice.shuffle(blocks);

        std::vector<Line> lines;
        if (dice.chance(15)) lines.push_back({"# svnserve password file"});
        if (dice.chance(10)) lines.push_back({""});
        if (bad(6)) lines.push_back({"harry = x"});
        if (bad(4)) lines.push_back({" harry = x"});
        for (const auto& block : blocks) lines.insert(lines.end(), block.begin(), block.end());
        file.bytes = finished(dice, wild, lines);
        return file;
    }

    Dice dice;
    bool wild;
    PasswordFile file;
};

}  // namespace

AccessFile accessfile(std::uint64_t seed) {
    return AccessMaker(seed).make();
}

PasswordFile passwordfile(std::uint64_t seed) {
    return PasswordMaker(seed).make();
}

const std::vector<std::string>& accessusers() {
    return users;
}

std::string escaped(const std::string& bytes) {
    static const std::string hexdigits = "0123456789abcdefABCDEF";
    std::string text = "\"";
    bool afterhex = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A hex escape swallows every hex digit after it: break the literal there.
        if (afterhex && hexdigits.find(c) != std::string::npos) text += "\"\"";
        afterhex = false;
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\\' || c == '"') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
            text += buffer;
            afterhex = true;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

void Reports::add(std::uint64_t seed, const std::string& bytes, const std::string& what) {
    if (!full())
        texts.push_back("seed " + std::to_string(seed) + ": " + what +
                        "\n  file: " + escaped(bytes));
}

std::string Reports::joined() const {
    std::string text;
    for (const auto& report : texts) text += report + "\n";
    return text;
}

std::vector<std::optional<std::string>> askedusers(const AccessFile& file) {
    std::vector<std::optional<std::string>> users{std::nullopt, strangeuser};
    users.insert(users.end(), file.users.begin(), file.users.end());
    return users;
}

std::vector<std::string> askedrepositories(const AccessFile& file) {
    std::vector<std::string> repositories = file.repositories;
    repositories.push_back(strangerepository);
    return repositories;
}

std::string whom(const std::optional<std::string>& user) {
    return user ? "user " + escaped(*user) : std::string("anonymous");
}

}  // namespace orvane::test::grammar
