// Line reading, rewrite, append and the template copy, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>

#include "config/configfile.h"
#include "config/installation.h"
#include "config/replacewatch.h"
#include "config/text.h"

#include "support/testsupport.h"

namespace orvane {
namespace {

using Lines = std::vector<std::string>;

TEST(Readlines, SplitsAtLfAloneOrAfterCr) {
    const struct {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"empty file", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"mixed", "a\r\nb\nc", {"a", "b", "c"}},
        {"a lone CR ends nothing", "a\rb\r", {"a\rb\r"}},
        {"last line without end", "a\r\nlast", {"a", "last"}},
        {"empty lines kept", "\r\n\n\r\n", {"", "", ""}},
        {"CR CR LF keeps one CR", "a\r\r\n", {"a\r"}},
        {"byte-order mark belongs to no line",
         "\xEF\xBB\xBF"
         "a\r\nb",
         {"a", "b"}},
        {"a mark elsewhere is text",
         "a\r\n\xEF\xBB\xBF"
         "b",
         {"a",
          "\xEF\xBB\xBF"
          "b"}},
        {"spaces and tabs kept", "  x \t\r\n", {"  x \t"}},
        {"NUL and high bytes",
         std::string("\0\xe4\xb8\xad\r\n", 6),
         {std::string("\0\xe4\xb8\xad", 4)}},
    };
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/file", c.bytes);
        EXPECT_EQ(readlines(installation.path("conf/file")), c.lines);
    }
}

TEST(Readlines, MissingFileOrFolderThrows) {
    test::TempInstallation installation;
    EXPECT_THROW(readlines(installation.path("conf/missing")), FileError);
    EXPECT_THROW(readlines(installation.path("nofolder/file")), FileError);
    EXPECT_THROW(readlines(installation.path("conf")), FileError);  // a folder is no file
}

TEST(Rewrite, WritesTextAndOneLineEnd) {
    const struct {
        const char* what;
        std::string old, text, result;
    } cases[] = {
        {"replaces content", "old\r\nlonger old content\r\n", "a\r\n", "a\r\n\r\n"},
        {"empty text gives one line end", "x", "", "\r\n"},
        {"bytes untouched", "", std::string("\n\0\xff\r", 4), std::string("\n\0\xff\r\r\n", 6)},
    };
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/file", c.old);
        rewrite(installation.path("conf/file"), c.text);
        EXPECT_EQ(installation.read("conf/file"), c.result);
    }
}

TEST(Rewrite, CreatesMissingFileButNotMissingFolder) {
    test::TempInstallation installation;
    rewrite(installation.path("conf/new"), "x\r\n");
    EXPECT_EQ(installation.read("conf/new"), "x\r\n\r\n");
    EXPECT_THROW(rewrite(installation.path("nofolder/new"), "x"), FileError);
    EXPECT_FALSE(test::exists(installation.path("nofolder")));
}

TEST(Append, PutsTextOnALineOfItsOwn) {
    const struct {
        const char* what;
        std::string old, text, result;
    } cases[] = {
        {"after CR LF", "a\r\n", "[b:/]", "a\r\n[b:/]\r\n"},
        {"after a rebuild's empty line", "a\r\n\r\n", "[b:/]", "a\r\n\r\n[b:/]\r\n"},
        {"LF file gets LF", "a\n", "b", "a\nb\n"},
        {"a lone CR ends no line", "a\r", "b", "a\r\r\nb\r\n"},
        {"last line without end is ended first", "a", "b", "a\r\nb\r\n"},
        {"LF file without last end", "a\nb", "c", "a\nb\nc\n"},
        {"empty file", "", "b", "b\r\n"},
        {"several lines", "a\r\n", "b\r\nc = r\r\n", "a\r\nb\r\nc = r\r\n\r\n"},
    };
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/file", c.old);
        append(installation.path("conf/file"), c.text);
        EXPECT_EQ(installation.read("conf/file"), c.result);
    }
}

TEST(Append, CreatesMissingFileButNotMissingFolder) {
    test::TempInstallation installation;
    append(installation.path("conf/new"), "[a:/]");
    EXPECT_EQ(installation.read("conf/new"), "[a:/]\r\n");
    EXPECT_THROW(append(installation.path("nofolder/new"), "x"), FileError);
}

TEST(Copytemplate, EveryLineEndedByCrLf) {
    const struct {
        const char* what;
        std::string templ, copy;
    } cases[] = {
        {"CR LF kept", "[general]\r\nanon-access = none\r\n",
         "[general]\r\nanon-access = none\r\n"},
        {"blank lines survive", "a\r\n\r\n   \r\nb\r\n", "a\r\n\r\n   \r\nb\r\n"},
        {"LF becomes CR LF", "a\nb\n", "a\r\nb\r\n"},
        {"a lone CR stays inside its line", "a\rb", "a\rb\r\n"},
        {"last line gains a line end", "a\r\nb", "a\r\nb\r\n"},
        {"byte-order mark stays",
         "\xEF\xBB\xBF"
         "a\n",
         "\xEF\xBB\xBF"
         "a\r\n"},
        {"empty template, empty copy", "", ""},
    };
    test::TempInstallation installation;
    std::filesystem::create_directories(installation.path("backupsys/svnroot/repo/conf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/svnserve.conf", c.templ);
        installation.write("backupsys/svnroot/repo/conf/svnserve.conf", "made by svnadmin\n");
        copytemplate("repo");
        EXPECT_EQ(installation.read("backupsys/svnroot/repo/conf/svnserve.conf"), c.copy);
        EXPECT_EQ(installation.read("conf/svnserve.conf"), c.templ);
    }
}

TEST(Copytemplate, FailsWithoutTemplateOrTarget) {
    test::TempInstallation installation;
    std::filesystem::create_directories(installation.path("backupsys/svnroot/repo/conf"));
    installation.write("backupsys/svnroot/repo/conf/svnserve.conf", "made by svnadmin\n");
    EXPECT_THROW(copytemplate("repo"), FileError);
    EXPECT_EQ(installation.read("backupsys/svnroot/repo/conf/svnserve.conf"), "made by svnadmin\n");

    installation.write("conf/svnserve.conf", "[general]\r\n");
    EXPECT_THROW(copytemplate("norepo"), FileError);
    EXPECT_FALSE(test::exists(installation.path("backupsys/svnroot/norepo")));
}

// The search that cuts lines and finds separators reads eight bytes at a time: every place of
// the byte looked for, in buffers of every length around a word, beside the bytes that make a
// word-wise search go wrong (one above the byte looked for, bytes with the high bit, the other
// byte looked for later in the word), gives the first place, as a plain search does.
TEST(Lines, TheSearchForLineEndsAndSeparatorsFindsTheFirstOfThemAnywhere) {
    const char fillers[] = {'a', '\x01', '\x0b', '\x3b', '\x3e', '\x80', '\xff', '\0'};
    for (std::size_t size = 0; size <= 26; ++size)
        for (const char filler : fillers)
            for (std::size_t at = 0; at <= size; ++at)
                for (const char wanted : {'\n', '=', ':'}) {
                    std::string bytes(size, filler);
                    if (at < size) bytes[at] = wanted;
                    // A second one later changes nothing.
                    if (at + 3 < size) bytes[at + 3] = wanted == '=' ? ':' : '=';
                    const std::size_t plain =
                        bytes.find_first_of(wanted == '\n' ? std::string("\n") : std::string("=:"));
                    const std::size_t expected = plain == std::string::npos ? size : plain;
                    const char other = wanted == '\n' ? '\n' : (wanted == '=' ? ':' : '=');
                    EXPECT_EQ(firstof(bytes.data(), bytes.size(), wanted, other), expected)
                        << "size " << size << ", at " << at << ", filler " << int(filler);
                }
    // Through the readers: the line cut at the first LF, the name at the first separator.
    const std::string content = "[s]\r\nname.with.dots.long:value=more\r\nx = y";
    std::size_t start = 0;
    EXPECT_EQ(nextline(content, start).text, "[s]");
    const Line option = nextline(content, start);
    EXPECT_EQ(option.text, "name.with.dots.long:value=more");
    EXPECT_EQ(separatorof(option.text), 19u);
    EXPECT_EQ(nextline(content, start).whole, "x = y");
    EXPECT_EQ(start, content.size());
    EXPECT_EQ(separatorof("no separator at all here"), std::string_view::npos);
}

// Every entry of a reading, in a form that two readings can be compared by.
template <class Read>
std::string entriesof(std::string_view content, Read read) {
    std::ostringstream out;
    read(content, [&](const Entry& entry) {
        out << int(entry.kind) << ' ' << entry.count << ' ' << entry.line << " [" << entry.whole
            << "] [" << entry.name << "] [" << entry.value << "] "
            << (entry.fault ? entry.fault : "-") << '\n';
    });
    return out.str();
}

// A short option line is read from one look at its bytes, every other line by the general
// path. Files made of the bytes that matter to the reader (separators, NUL, CR and the other
// whitespace, brackets, comments, decorations, a byte-order mark, continuation lines), with
// lines of every length around that look's window, read the same both ways.
TEST(Reader, AShortOptionLineReadsAsTheGeneralPathReadsIt) {
    const std::string pieces[] = {"a",
                                  "B",
                                  "name",
                                  " ",
                                  "\t",
                                  "\v",
                                  "=",
                                  ":",
                                  {"\0", 1},
                                  "\r",
                                  "[",
                                  "]",
                                  "#",
                                  "~",
                                  "@",
                                  "r",
                                  "rw",
                                  " = r",
                                  " = rw",
                                  "\xEF\xBB\xBF",
                                  "\x01",
                                  "\xe4\xb8\xad",
                                  "[s]",
                                  "[]",
                                  "  ",
                                  "x = y",
                                  "abcdefghijklmnop"};
    std::mt19937 random(20261225);
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 4000; ++round) {
        std::string content = below(3) ? "[s]\r\n" : "";
        for (std::size_t line = 0, lines = below(30); line < lines; ++line) {
            for (std::size_t piece = 0, count = below(6); piece < count; ++piece)
                content += pieces[below(std::size(pieces))];
            content += std::string(below(70), 'z').substr(0, below(3) ? 0 : 70);
            content += below(4) ? "\r\n" : "\n";
        }
        if (below(4) == 0 && !content.empty()) content.pop_back();
        const auto general = entriesof(content, [](std::string_view text, auto each) {
            detail::readentriesgenerally(text, each);
        });
        const auto usual =
            entriesof(content, [](std::string_view text, auto each) { readentries(text, each); });
        ASSERT_EQ(usual, general) << "round " << round;
    }
}

// A watch that keeps what it is told of, each entry's lines followed by "|".
struct KeepingWatch : detail::ReadWatch {
    std::string seen;
    void see(const Entry& entry) override { seen.append(entry.whole) += '|'; }
};

// The entries of `content` by the general path that a watch deaf to a user's rules of r or rw
// hears, as KeepingWatch keeps them.
std::string heardwhendeaf(std::string_view content) {
    std::string heard;
    detail::readentriesgenerally(content, [&](const Entry& entry) {
        KeepingWatch deaf;
        deaf.deaf = detail::ReadWatch::Deaf::UserRules;
        if (deaf.hears(entry)) heard.append(entry.whole) += '|';
    });
    return heard;
}

// What such a watch is told of while `pass` reads `content`.
template <class Pass>
std::string toldwhendeaf(const std::string& content, Pass&& pass) {
    KeepingWatch watch;
    watch.content = content;
    watch.deaf = detail::ReadWatch::Deaf::UserRules;
    detail::ReadWatch* const before = detail::readwatch;
    detail::readwatch = &watch;
    readentries(content, pass);
    detail::readwatch = before;
    return watch.seen;
}

// A reading whose `each` takes the options of some sections in blocks, with a watch deaf to a
// user's rules of r or rw and without a watch: the same lines as the general reading, every
// block line one of its one-line options, every other entry as it reads it, and the watch told
// of every entry but the ones it is deaf to.
TEST(Reader, BlocksOfOptionsHoldTheLinesThatTheGeneralPathReadsAsOneLineOptions) {
    struct Pass {
        std::string entries, blocks, order;
        bool keeping = true;
        void operator()(const Entry& entry) {
            if (entry.kind == Entry::Kind::Section) keeping = entry.name != "d";
            entries.append(entry.whole) += '|';
            order.append(entry.whole);
        }
        bool keepsplainoptions() const { return keeping; }
        // Options named "user", in any case, are seen one by one.
        std::string_view wantsname() const { return "user"; }
        void plainoptions(std::string_view lines) {
            blocks.append(lines);
            order.append(lines);
        }
    };
    const std::string pieces[] = {
        "user",    "uSeR",       "@g", "~x", " = r", " = rw", " = w", "=",
        ":",       " ",          "\t", "\r", "[s]",  "[d]",   "#",    "abcdefghijklmnopqrstu",
        {"\0", 1}, "$anonymous", "r",  "w"};
    std::mt19937 random(1225);
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 3000; ++round) {
        std::string content = "[s]\r\n";
        for (std::size_t line = 0, lines = below(40); line < lines; ++line) {
            for (std::size_t piece = 0, count = 1 + below(3); piece < count; ++piece)
                content += pieces[below(std::size(pieces))];
            content += below(5) ? "\r\n" : "\n";
        }
        std::string general;
        std::vector<std::string> oneline;  // the one-line options, as the general path reads
        detail::readentriesgenerally(content, [&](const Entry& entry) {
            general.append(entry.whole);
            if (entry.kind == Entry::Kind::Option && entry.count == 1)
                oneline.emplace_back(entry.whole);
        });
        Pass pass;
        const std::string told = toldwhendeaf(content, pass);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(pass.order, general);
        ASSERT_EQ(told, heardwhendeaf(content));
        // Without a watch, any one-line option may go in a block.
        Pass unwatched;
        readentries(content, unwatched);
        ASSERT_EQ(unwatched.order, general);
        // Every line of a block is a one-line option of the general reading, and none is one
        // that `each` wants to see on its own.
        for (const std::string& blocks : {pass.blocks, unwatched.blocks}) {
            std::size_t start = 0;
            while (start < blocks.size()) {
                const Line line = nextline(blocks, start);
                const std::string whole(line.whole);
                ASSERT_NE(std::find(oneline.begin(), oneline.end(), whole), oneline.end()) << whole;
                ASSERT_FALSE(equalsnocase(readline(line.text, true).name, "user")) << whole;
            }
        }
    }
}

// What a rebuild hands over while it is made, with a few bytes gathered each time.
struct Taken : detail::Handover {
    explicit Taken(std::string_view content) : Handover(content), early(4) {
        previous = detail::handover;
        detail::handover = this;
    }
    ~Taken() override { detail::handover = previous; }
    void take(std::string_view more) override { bytes.append(more); }
    void drop() override { ++drops; }
    std::string bytes;
    int drops = 0;
    detail::Handover* previous;
    test::EarlyHandover early;
};

// The bytes a rebuild hands over are always the beginning of its result: blank lines only once
// it is known that they stay, the line end that a last line gets, added lines, kept blocks
// copied or not yet. The whole file's edits are judged the same way by the differential test.
TEST(Rebuild, HandsOverOnlyTheBeginningOfItsResult) {
    const std::string content =
        "\xEF\xBB\xBF[a]\r\nx = 1\r\n\r\n  more\r\ny = 2\r\n\r\nz = 3\r\n[b]\r\nlast";
    Taken taken(content);
    Rebuild rebuilt(content);
    readentries(content, [&](const Entry& entry) {
        if (entry.kind == Entry::Kind::Option && entry.name == "y") return;
        keepentry(rebuilt, entry);
        if (entry.kind == Entry::Kind::Section) rebuilt.add("added = " + std::string(entry.name));
        ASSERT_LE(taken.bytes.size(), rebuilt.size());
    });
    const std::string result = rebuilt.finish();
    EXPECT_EQ(result,
              "\xEF\xBB\xBF[a]\r\nadded = a\r\nx = 1\r\n\r\n  more\r\nz = 3\r\n[b]\r\nadded = "
              "b\r\nlast\r\n\r\n");
    EXPECT_GT(taken.bytes.size(), content.size() / 2);
    EXPECT_EQ(result.substr(0, taken.bytes.size()), taken.bytes);
    EXPECT_EQ(taken.drops, 0);
    // The result it told is the one it returned.
    EXPECT_EQ(taken.result.data(), result.data());
    EXPECT_EQ(taken.result.size(), result.size());
}

TEST(Rebuild, HandsOverNothingOnceItsBeginningChangesNorForAnotherContent) {
    const std::string content = "[users]\r\nalice = a\r\nbob = b\r\n[x]\r\n";
    {
        // Lines inserted before what was handed over: it is dropped, and nothing more comes.
        Taken taken(content);
        Rebuild rebuilt(content);
        rebuilt.keep(content);
        const std::size_t handed = taken.bytes.size();
        ASSERT_GT(handed, 0u);
        rebuilt.insert(9, "carol = c\r\n");
        rebuilt.add("# end");
        rebuilt.finish();
        EXPECT_EQ(taken.drops, 1);
        EXPECT_EQ(taken.bytes.size(), handed);
    }
    {
        // Only the first rebuild of the edit's own content hands over.
        const std::string other = content;
        Taken taken(content);
        Rebuild first(content), second(content), elsewhere(other);
        second.keep(content);
        elsewhere.keep(other);
        EXPECT_EQ(taken.bytes, "");
        first.keep(content);
        EXPECT_EQ(taken.bytes, content);
    }
}

// A watch deaf to a user's rules of r or rw hears every other option, whatever stands after
// the separator: every value of up to five bytes made of spaces, tabs, CRs, "r", "w" and "x",
// after a user's name and a group's, with either line end, inside a run of such rules.
TEST(Reader, AWatchDeafToPlainRulesHearsEveryOtherValue) {
    struct Pass {
        void operator()(const Entry&) {}
        bool keepsplainoptions() const { return true; }
        std::string_view wantsname() const { return {}; }
        void plainoptions(std::string_view) {}
    };
    const char alphabet[] = {' ', '\t', '\r', 'r', 'w', 'x'};
    std::vector<std::string> values = {""};
    for (std::size_t from = 0; values[from].size() < 5; ++from)
        for (const char c : alphabet) values.push_back(values[from] + c);
    for (const char* name : {"user", "@g"})
        for (const char* end : {"\r\n", "\n"}) {
            std::string content = "[g]\r\n";
            for (const std::string& value : values)
                content += std::string(name) + "=" + value + end + "u = r" + end;
            content += std::string(80, '#') + "\n";  // the last lines, too, are read from a look
            EXPECT_EQ(toldwhendeaf(content, Pass{}), heardwhendeaf(content)) << name;
        }
}

// Names compared without case, eight bytes at a time: only A-Z meet a-z, at every place, in
// names of every length around a word, beside the bytes next to the letters and the high bytes
// whose lower seven bits are letters.
TEST(Names, OnlyAsciiLettersCompareWithoutCase) {
    auto plain = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
            if (lower(a[i]) != lower(b[i])) return false;
        }
        return true;
    };
    const char bytes[] = {'A',    'Z',    'a',    'z',    '@',    '[',    '`',
                          '{',    '0',    '_',    '\0',   ' ',    '\xC1', '\xE1',
                          '\xDA', '\xFA', '\x80', '\xFF', '\x7F', '\x20'};
    for (std::size_t size = 1; size <= 19; ++size)
        for (std::size_t at = 0; at < size; ++at)
            for (const char x : bytes)
                for (const char y : bytes) {
                    std::string a(size, 'k'), b(size, 'K');
                    a[at] = x;
                    b[at] = y;
                    ASSERT_EQ(equalsnocase(a, b), plain(a, b))
                        << "size " << size << ", at " << at << ", " << int(x) << " and " << int(y);
                }
    EXPECT_FALSE(equalsnocase("abc", "abcd"));
    EXPECT_TRUE(equalsnocase("Administrator.Name", "administrator.NAME"));
}

}  // namespace
}  // namespace orvane
