// Reading and editing repository sections and user rules in the access file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "config/authz.h"
#include "config/authzsections.h"
#include "config/faults.h"
#include "config/installation.h"
#include "config/replacewatch.h"
#include "support/testsupport.h"

namespace orvane {

// Found by argument-dependent lookup, so beside Rule and not in the unnamed namespace.
bool operator==(const Rule& a, const Rule& b) {
    // The access is compared as text, not by what it grants: "r w" and "rw" are different here.
    return a.name == b.name && a.access == b.access;
}
// GoogleTest calls this when a comparison of rule tables fails. Without it the message would show
// a Rule as raw bytes.
void PrintTo(const Rule& rule, std::ostream* out) {
    *out << "(" << rule.name << ", " << rule.access << ")";
}

namespace {

// What getitemrules returns for a repository without rules: one row with an empty name and an
// empty access, not an empty table. Code that goes through the result has to expect that row.
const RuleTable none{{"", ""}};

// The rules come from the sections headed "[item:/]", in file order, and a header at the start of
// a line ends the section before it. A line splits at its first "=" or ":", so "alice = rw = r"
// gives the access "rw = r". A continuation line is joined with one space: "r" and an indented "w"
// read as "r w". Values are passed on as they stand, whether or not svnserve would accept them.
TEST(Getitemrules, ReadsEverySectionOfTheRepository) {
    const struct {
        const char* what;
        std::string bytes, item;
        RuleTable rules;
    } cases[] = {
        {"no section", "[b:/]\r\nalice = rw\r\n", "a", none},
        {"empty file", "", "a", none},
        {"header only", "[a:/]\r\n", "a", none},
        {"comments and blank lines only", "[a:/]\r\n# x = r\r\n\r\n   \r\n[b:/]\r\nbob = r\r\n",
         "a", none},
        {"rule", "[a:/]\r\nalice = rw\r\n", "a", {{"alice", "rw"}}},
        {"every form of option line",
         "[a:/]\r\nalice=rw\r\nbob: r\r\ncarol\t= rw\r\n",
         "a",
         {{"alice", "rw"}, {"bob", "r"}, {"carol", "rw"}}},
        {"whitespace trimmed", "[a:/]\r\nalice =   rw \t\r\n", "a", {{"alice", "rw"}}},
        {"everything after the first separator",
         "[a:/]\r\nalice = rw = r\r\n",
         "a",
         {{"alice", "rw = r"}}},
        {"continuation line joins the value",
         "[a:/]\r\nalice = r\r\n  w\r\n",
         "a",
         {{"alice", "r w"}}},
        {"indented line after the header is no rule", "[a:/]\r\n  x = r\r\n", "a", none},
        {"a line without a name is no rule", "[a:/]\r\n= r\r\n", "a", none},
        {"groups and tokens are rows too",
         "[a:/]\r\n@devs = rw\r\n* = r\r\n",
         "a",
         {{"@devs", "rw"}, {"*", "r"}}},
        {"order kept, duplicates kept",
         "[a:/]\r\nb = r\r\na = rw\r\nb = rw\r\n",
         "a",
         {{"b", "r"}, {"a", "rw"}, {"b", "rw"}}},
        {"groups section ends it", "[a:/]\r\nx = r\r\n[groups]\r\ny = r\r\n", "a", {{"x", "r"}}},
        {"path section ends it and is not read",
         "[a:/]\r\nx = r\r\n[a:/trunk]\r\ny = r\r\n",
         "a",
         {{"x", "r"}}},
        {"two sections, file order",
         "[a:/]\r\nx = r\r\n[b:/]\r\nz = r\r\n[a:/]\r\ny = rw\r\n",
         "a",
         {{"x", "r"}, {"y", "rw"}}},
        {"last section up to the end, no line end", "[b:/]\r\n[a:/]\r\nx = r", "a", {{"x", "r"}}},
        {"a is not ab", "[ab:/]\r\nx = r\r\n", "a", none},
        {"ab is not a", "[a:/]\r\nx = r\r\n", "ab", none},
        {"header with remark", "[a:/] remark\r\nx = r\r\n", "a", {{"x", "r"}}},
        {"indented header not one", "[b:/]\r\n [a:/]\r\nx = r\r\n", "a", none},
        {"other case not one", "[A:/]\r\nx = r\r\n", "a", none},
        {"LF file", "[a:/]\nx = r\ny = rw\n", "a", {{"x", "r"}, {"y", "rw"}}},
        {"after a byte-order mark", "\xEF\xBB\xBF[a:/]\r\nx = r\r\n", "a", {{"x", "r"}}},
        {"a lone CR ends nothing", "[a:/]\rx = r\ry = rw\r", "a", none},
        {"mixed file: alpha",
         test::fixture("config/authz-mixed"),
         "alpha",
         {{"alice", "rw"}, {"@team", "r"}, {"bob", "r"}, {"carol", "rw"}, {"*", ""}}},
        {"mixed file: ab", test::fixture("config/authz-mixed"), "ab", {{"ab", "rw"}, {"abc", "r"}}},
        {"mixed file: beta, last line", test::fixture("config/authz-mixed"), "beta", {{"ab", "r"}}},
    };
    // One installation serves the whole table because getitemrules only reads. Each case
    // overwrites the file, so a result remembered from the case before would show up as a failure.
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/authz", c.bytes);
        EXPECT_EQ(getitemrules(c.item), c.rules);
    }
}

// A missing file differs from an empty one, which gives the single empty row.
TEST(Getitemrules, MissingFileThrows) {
    test::TempInstallation installation;
    EXPECT_THROW(getitemrules("a"), FileError);
}

// One edit of the access file: its bytes before, the name given to the edit, and its bytes after.
// The name is a repository in the section tests and a user in the Dropuserrules test.
struct EditCase {
    const char* what;
    std::string before, name, after;
};

// Dropping a repository takes its path and glob sections along, unlike a save, which leaves the
// path sections where they are. The file is rewritten even when nothing matches: blank lines go
// and one line end is added at the end, so an empty file becomes a single "\r\n". Line ends follow
// the file, LF or CR LF.
TEST(Dropitemsection, RemovesEverySectionOfTheRepository) {
    const EditCase cases[] = {
        {"empty file", "", "a", "\r\n"},
        {"no section still rewritten", "[b:/]\r\n\r\nx = r\r\n  \r\n", "a",
         "[b:/]\r\nx = r\r\n\r\n"},
        {"section in the middle", "[b:/]\r\n[a:/]\r\nx = r\r\n# c\r\ny = r\r\n[c:/]\r\n", "a",
         "[b:/]\r\n[c:/]\r\n\r\n"},
        {"two sections", "[a:/]\r\nx = r\r\n[b:/]\r\n[a:/]\r\ny = r\r\n", "a", "[b:/]\r\n\r\n"},
        {"last section, no line end", "[b:/]\r\n[a:/]\r\nx = r", "a", "[b:/]\r\n\r\n"},
        {"path sections go too", "[a:/]\r\nx = r\r\n[a:/trunk]\r\ny = r\r\n[b:/]\r\n", "a",
         "[b:/]\r\n\r\n"},
        {"glob sections of it go too", "[:glob:a:/**/secret]\r\ny = r\r\n[b:/]\r\n", "a",
         "[b:/]\r\n\r\n"},
        {"ab untouched by a", "[ab:/]\r\nx = r\r\n[a:/]\r\n", "a", "[ab:/]\r\nx = r\r\n\r\n"},
        {"header with remark removed", "[a:/] old\r\nx = r\r\n", "a", "\r\n"},
        {"other case not one", "[A:/]\r\nx = r\r\n", "a", "[A:/]\r\nx = r\r\n\r\n"},
        {"global sections stay", "[/]\r\n* = r\r\n[/trunk]\r\n[a:/]\r\n", "a",
         "[/]\r\n* = r\r\n[/trunk]\r\n\r\n"},
        {"lines before the first header stay", "# top\r\n[groups]\r\ng = x\r\n[a:/]\r\n", "a",
         "# top\r\n[groups]\r\ng = x\r\n\r\n"},
        {"LF file stays LF", "[a:/]\nharry = rw\n[B:/]\nharry = rw\n", "a",
         "[B:/]\nharry = rw\n\n"},
        {"mixed file", test::fixture("config/authz-mixed"), "alpha",
         test::fixture("config/authz-mixed.drop-alpha")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        installation.write("conf/authz", c.before);
        // The result tells whether the file could be rewritten, not whether a section was found:
        // the case without a section expects true as well.
        EXPECT_TRUE(dropitemsection(c.name));
        EXPECT_EQ(installation.read("conf/authz"), c.after);
        EXPECT_TRUE(recorder.messages.empty());
    }
}

// The new section goes to the end of the file with an empty line before and after it. Blank lines
// already there are dropped first, so saving twice gives the same bytes. Plain user rules of the
// old section are replaced as a whole: harry, missing from the new section, loses his line. Rules
// for groups, tokens, aliases and inversions are kept, comments too, and stand between the header
// and the new rules.
TEST(Saveitemsection, ReplacesTheSectionAtTheEnd) {
    // The header and its CR LF take 7 bytes, so section.substr(7) in the table is the two user
    // rules alone. The text has CR LF here, and the save has to turn it into LF for an LF file.
    const std::string section = "[a:/]\r\nalice = rw\r\nbob = r\r\n";
    const EditCase cases[] = {
        {"empty file", "", "a", "\r\n" + section + "\r\n"},
        {"new repository header", "[b:/]\r\n[a:/]\r\n", "a", "[b:/]\r\n\r\n" + section + "\r\n"},
        {"old section moves to the end", "[a:/]\r\nx = r\r\n[b:/]\r\ny = r\r\n", "a",
         "[b:/]\r\ny = r\r\n\r\n" + section + "\r\n"},
        {"two sections become one", "[a:/]\r\nx = r\r\n[b:/]\r\n[a:/]\r\ny = r\r\n", "a",
         "[b:/]\r\n\r\n" + section + "\r\n"},
        {"empty lines of the last save do not pile up", "[b:/]\r\n\r\n" + section + "\r\n", "a",
         "[b:/]\r\n\r\n" + section + "\r\n"},
        {"last line without end", "[b:/]\r\ny = r", "a",
         "[b:/]\r\ny = r\r\n\r\n" + section + "\r\n"},
        {"lines the dialog cannot show stay, in order",
         "[a:/]\r\n* = r\r\nharry = r\r\n@devs = rw\r\n# note\r\n$authenticated = r\r\n"
         "&al = r\r\n~sally = r\r\n[groups]\r\ndevs = harry\r\n[aliases]\r\nal = harry\r\n",
         "a",
         "[groups]\r\ndevs = harry\r\n[aliases]\r\nal = harry\r\n\r\n[a:/]\r\n* = r\r\n"
         "@devs = rw\r\n# note\r\n$authenticated = r\r\n&al = r\r\n~sally = r\r\n"
         "alice = rw\r\nbob = r\r\n\r\n"},
        {"continuation lines of a kept rule stay with it",
         "[groups]\r\ndevs = x\r\n[a:/]\r\n@devs = r\r\n  w\r\nold = r\r\n", "a",
         "[groups]\r\ndevs = x\r\n\r\n[a:/]\r\n@devs = r\r\n  w\r\n" + section.substr(7) + "\r\n"},
        {"path sections stay where they are", "[a:/trunk]\r\nx = r\r\n[a:/]\r\ny = r\r\n", "a",
         "[a:/trunk]\r\nx = r\r\n\r\n" + section + "\r\n"},
        {"LF file stays LF", "[a:/]\nharry = rw\n[B:/]\nharry = rw\n", "a",
         "[B:/]\nharry = rw\n\n[a:/]\nalice = rw\nbob = r\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        installation.write("conf/authz", c.before);
        EXPECT_TRUE(saveitemsection(c.name, section));
        EXPECT_EQ(installation.read("conf/authz"), c.after);
        EXPECT_TRUE(recorder.messages.empty());
    }
}

// On a file without hidden rules: the same bytes as dropping the section and appending the
// new one, in one write.
TEST(Saveitemsection, SameBytesAsDropThenAppendInOneWrite) {
    const std::string before = "[alpha:/]\r\nharry = r\r\n[beta:/]\r\nsally = rw\r\n";
    // A section with a rule, one with only its header, and one whose last line has no line end.
    const std::string sections[] = {"[alpha:/]\r\nzoe = rw\r\n", "[alpha:/]\r\n",
                                    "[alpha:/]\r\nno = r"};
    for (const auto& section : sections) {
        SCOPED_TRACE(section);
        test::TempInstallation installation;
        installation.write("conf/authz", before);
        // First the two-step way, whose result is kept as the expected bytes. The file is then put
        // back to the same start for the save.
        ASSERT_TRUE(dropitemsection("alpha"));
        append(AuthzPath, section);
        const std::string twosteps = installation.read("conf/authz");

        installation.write("conf/authz", before);
        // Made after the two-step edit, so that its counts cover the save alone.
        test::ReplaceWatch watch;
        ASSERT_TRUE(saveitemsection("alpha", section));
        EXPECT_EQ(installation.read("conf/authz"), twosteps);
        // One replacement, started and synced once, means that no state of the file without the
        // section ever reaches the disk in between.
        EXPECT_EQ(watch.started(), 1);
        EXPECT_EQ(watch.synced(), 1);
    }
    // The mixed file is compared with stored bytes instead of the two steps, which would lose the
    // rules that a save keeps.
    test::TempInstallation installation;
    installation.write("conf/authz", test::fixture("config/authz-mixed"));
    ASSERT_TRUE(saveitemsection("alpha", "[alpha:/]\r\nzoe = rw\r\n"));
    EXPECT_EQ(installation.read("conf/authz"), test::fixture("config/authz-mixed.save-alpha"));
}

// The new content has to be complete before it takes the place of the old file. A failure at any
// of the three steps therefore returns false and leaves the old bytes, for a save and for a drop
// alike.
TEST(Saveitemsection, FailureKeepsTheOldSection) {
    for (const char* step : {"created", "written", "synced"}) {
        SCOPED_TRACE(step);
        test::TempInstallation installation;
        const std::string before = "[a:/]\r\nx = r\r\n[b:/]\r\n";
        installation.write("conf/authz", before);
        // The watch makes the replacement fail at the named step.
        test::ReplaceWatch watch(step);
        EXPECT_FALSE(saveitemsection("a", "[a:/]\r\ny = rw\r\n"));
        EXPECT_FALSE(dropitemsection("a"));
        EXPECT_EQ(installation.read("conf/authz"), before);
    }
    // With no file to edit both calls fail, and neither may leave a new file behind.
    test::TempInstallation installation;
    EXPECT_FALSE(saveitemsection("a", "[a:/]\r\n"));
    EXPECT_FALSE(dropitemsection("a"));
    EXPECT_FALSE(test::exists(AuthzPath));
}

// The user's name is matched whole and without regard to case: "ab" takes "Ab" and "AB" but not
// "abc". Lines go from path sections too, and the name leaves group lists. A group that loses its
// last member keeps its definition, "g =", because a rule for an undefined group makes svnserve
// refuse the file. Where a member has to stay because of an inverted rule, the user's own rules
// still go.
TEST(Dropuserrules, RemovesTheUsersLinesEverywhere) {
    const EditCase cases[] = {
        {"empty file", "", "ab", "\r\n"},
        {"user without lines still rewritten", "[a:/]\r\n\r\nx = r\r\n", "ab",
         "[a:/]\r\nx = r\r\n\r\n"},
        {"every rule section", "[/]\r\nab = r\r\n[a:/]\r\nab = rw\r\n[a:/trunk]\r\nab = r\r\n",
         "ab", "[/]\r\n[a:/]\r\n[a:/trunk]\r\n\r\n"},
        {"longer name stays", "[a:/]\r\nabc = r\r\nab = r\r\n", "ab", "[a:/]\r\nabc = r\r\n\r\n"},
        {"every form of the rule goes", "[a:/]\r\nab= r\r\nab:r\r\nab\t= rw\r\n", "ab",
         "[a:/]\r\n\r\n"},
        {"continuation lines go with it", "[a:/]\r\nab = r\r\n  w\r\nx = r\r\n", "ab",
         "[a:/]\r\nx = r\r\n\r\n"},
        {"case variants of the user go", "[a:/]\r\nAb = r\r\nAB = rw\r\n", "ab", "[a:/]\r\n\r\n"},
        // The one account of "Bob" and "bob" in the password file logs in under either name.
        {"every variant of one account goes, rules and memberships",
         "[groups]\r\nteam = Bob, sally, bob\r\n[a:/]\r\nBob = r\r\nbob = rw\r\nBOB = \r\n"
         "sally = r\r\n[b:/trunk]\r\nbOb = r\r\n",
         "bob", "[groups]\r\nteam = sally\r\n[a:/]\r\nsally = r\r\n[b:/trunk]\r\n\r\n"},
        {"inversions, groups, aliases and their definitions stay",
         "[groups]\r\nab = x\r\n[aliases]\r\nab = ab\r\n[a:/]\r\n~ab = r\r\n@ab = r\r\n&ab = r\r\n",
         "ab",
         "[groups]\r\nab = x\r\n[aliases]\r\nab = ab\r\n[a:/]\r\n~ab = r\r\n@ab = r\r\n&ab = r\r\n"
         "\r\n"},
        {"leaves group member lists", "[groups]\r\nadmin = admin, bob\r\n[A:/]\r\n@admin = rw\r\n",
         "admin", "[groups]\r\nadmin = bob\r\n[A:/]\r\n@admin = rw\r\n\r\n"},
        {"from the middle and the end of a list", "[groups]\r\ng = a, ab, c\r\nh=c,ab\r\n", "ab",
         "[groups]\r\ng = a, c\r\nh=c\r\n\r\n"},
        {"last member leaves an empty group", "[groups]\r\ng = ab\r\n[a:/]\r\n@g = r\r\n", "ab",
         "[groups]\r\ng =\r\n[a:/]\r\n@g = r\r\n\r\n"},
        // svnserve ignores the rules of an empty group, "~@qa" too: everybody else would lose it.
        {"a member stays when leaving would empty a group that a ~@ rule names",
         "[groups]\r\nqa = ab\r\n[a:/]\r\n~@qa = r\r\nab = r\r\n", "ab",
         "[groups]\r\nqa = ab\r\n[a:/]\r\n~@qa = r\r\n\r\n"},
        {"likewise for a ~& rule whose alias stands for the group",
         "[groups]\r\nqa = ab\r\n[aliases]\r\nq = @qa\r\n[a:/]\r\n~&q = r\r\n", "ab",
         "[groups]\r\nqa = ab\r\n[aliases]\r\nq = @qa\r\n[a:/]\r\n~&q = r\r\n\r\n"},
        {"a ~& rule of an alias for a user keeps nobody in a group",
         "[groups]\r\nqa = ab\r\n[aliases]\r\nq = qa\r\n[a:/]\r\n~&q = r\r\n", "ab",
         "[groups]\r\nqa =\r\n[aliases]\r\nq = qa\r\n[a:/]\r\n~&q = r\r\n\r\n"},
        {"a list over several lines is written on one", "[groups]\r\ng = a,\r\n  ab, c\r\n", "ab",
         "[groups]\r\ng = a, c\r\n\r\n"},
        {"headers stay without rules", "[a:/]\r\nab = r\r\n[b:/]\r\nab = rw", "ab",
         "[a:/]\r\n[b:/]\r\n\r\n"},
        {"LF file stays LF", "[groups]\ng = ab, x\n[a:/]\nab = r\n", "ab",
         "[groups]\ng = x\n[a:/]\n\n"},
        {"mixed file", test::fixture("config/authz-mixed"), "ab",
         test::fixture("config/authz-mixed.drop-ab-rules")},
        {"mixed file, a group member", test::fixture("config/authz-mixed"), "bob",
         test::fixture("config/authz-mixed.drop-bob-rules")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        installation.write("conf/authz", c.before);
        EXPECT_TRUE(dropuserrules(c.name));
        // The whole file is compared, so lines that are edited must keep their style as well:
        // "h=c,ab" becomes "h=c", without added spaces.
        EXPECT_EQ(installation.read("conf/authz"), c.after);
        EXPECT_TRUE(recorder.messages.empty());
    }
}

// A failed edit returns false and shows one message: a fixed text, then the error, then the
// beginning of the content that was to be written.
TEST(Dropuserrules, FailureShowsWhatWasGathered) {
    {
        SCOPED_TRACE("file missing");
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        EXPECT_FALSE(dropuserrules("ab"));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text, "发生错误:\r\n");
        // Nothing had been read when the error came, so the error text stands alone. It is taken
        // from strerror and not written out, since its wording depends on the system.
        EXPECT_EQ(recorder.messages[0].filebytes, std::strerror(ENOENT));
        EXPECT_EQ(recorder.messages[0].tail, "");
        EXPECT_EQ(recorder.messages[0].title, "错误");
        EXPECT_EQ(recorder.messages[0].icon, Icon::None);
        EXPECT_FALSE(test::exists(AuthzPath));
    }
    for (const char* step : {"created", "written", "synced"}) {
        SCOPED_TRACE(std::string("rewrite failing at ") + step);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        const std::string before = "[a:/]\r\nab = r\r\n\r\nabc = rw\r\n";
        installation.write("conf/authz", before);
        test::ReplaceWatch watch(step);
        EXPECT_FALSE(dropuserrules("ab"));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text, "发生错误:\r\n");
        // The message shows the edited content, without ab's rule and without the blank line. The
        // file on disk still has both, as the last check of this block confirms.
        EXPECT_EQ(recorder.messages[0].filebytes,
                  "simulated failure at " + std::string(step) + "\r\n[a:/]\r\nabc = rw\r\n");
        EXPECT_EQ(recorder.messages[0].tail, "");
        EXPECT_EQ(recorder.messages[0].title, "错误");
        EXPECT_EQ(installation.read("conf/authz"), before);
    }
    {
        SCOPED_TRACE("a long file shows its first 20 lines");
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        std::string before, shown;
        // Thirty headers with nothing to remove, so the edited content has the same thirty lines.
        // The message is to show "[r0:/]" to "[r19:/]".
        for (int i = 0; i < 30; ++i) {
            const std::string line = "[r" + std::to_string(i) + ":/]";
            before += line + "\r\n";
            // The line end goes before each line but the first, so the expected text does not end
            // in one. The line end that follows belongs to the tail with the ellipsis.
            if (i < 20) shown += (i ? "\r\n" : "") + line;
        }
        installation.write("conf/authz", before);
        test::ReplaceWatch watch("written");
        EXPECT_FALSE(dropuserrules("ab"));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].filebytes, "simulated failure at written\r\n" + shown);
        EXPECT_EQ(recorder.messages[0].tail, "\r\n…");
    }
}

// Without the blank line a stray indented line, which makes svnserve refuse the file, would
// turn into the continuation of bob's rule and give bob write access.
TEST(Dropuserrules, KeepsTheBlankLineBeforeAStrayIndentedLine) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    // Continuation lines normally go with the rule they follow. Here the blank line ends ab's
    // rule, so the indented "w" is not part of it and stays.
    installation.write("conf/authz", "[A:/]\r\nbob = r\r\nab = r\r\n\r\n  w\r\n");
    ASSERT_TRUE(dropuserrules("ab"));
    EXPECT_EQ(installation.read("conf/authz"), "[A:/]\r\nbob = r\r\n\r\n  w\r\n\r\n");
    // The edit succeeds and still shows a message, under a title of its own and not the one for
    // errors. The successful edits in the table above show none.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].title, "请注意");
}

// The header the program writes, "item:/", is read on a path of its own; it and the names
// beside it read as svnserve reads them: a repository before the first ":", a path after it.
TEST(SectionNames, TheProgramsOwnHeaderAndTheNamesBesideIt) {
    using Kind = SectionName::Kind;
    const struct {
        const char* name;
        Kind kind;
        const char* repository;
        bool root;
        // The key identifies the rule a section describes: the repository and a line feed, then an
        // entry for each part of the path, so "repo:/trunk" gives "repo\nLtrunk\n". "repo:/" and
        // ":glob:repo:/" share the key "repo\n", which is how two differently written headers can
        // be known as one rule.
        std::string key;
    } cases[] = {
        {"repo:/", Kind::Rules, "repo", true, "repo\n"},
        {"x:/", Kind::Rules, "x", true, "x\n"},
        {"a/b:/", Kind::Rules, "a/b", true, "a/b\n"},
        {"repo:/trunk", Kind::Rules, "repo", false, "repo\nLtrunk\n"},
        {"/:/", Kind::Invalid, "", false, ""},  // its last part is empty
        {"/", Kind::Rules, "", true, "\n"},
        {"a:b:/", Kind::Invalid, "", false, ""},
        {":/", Kind::Invalid, "", false, ""},
        {":glob:repo:/", Kind::Rules, "repo", true, "repo\n"},
        {"groups", Kind::Groups, "", false, ""},
        {"x:/:/", Kind::Invalid, "", false, ""},
        {"/x:/", Kind::Invalid, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SectionName read = readsectionname(c.name);
        EXPECT_EQ(read.kind, c.kind);
        // The repository, root and key fields are checked for rule sections alone. The empty
        // values in the other rows fill the table and state no expectation.
        if (c.kind != Kind::Rules) continue;
        EXPECT_EQ(read.repository, c.repository);
        EXPECT_EQ(read.root, c.root);
        EXPECT_EQ(read.key, c.key);
    }
}

// A section that repeats the rule of an earlier one is found however far apart they are, and
// the first fault in the file is the one reported, be it a repeat or any other.
TEST(AuthzFault, TheFirstFaultInTheFileIsReportedRepeatsIncluded) {
    // Thousands of sections, so that the repeats lie far apart in the search for them.
    std::string many;
    for (int i = 0; i < 6000; ++i) many += "[r" + std::to_string(i) + ":/]\nu = r\n";
    // The 6000 sections of two lines each. A line appended to them is number 12001, which is
    // manylines + 1.
    const std::size_t manylines = 12000;
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t line;
        const char* reason;
    } cases[] = {
        {"the same header twice", "[a:/]\n[a:/]\n", 2, "同一个节出现了不止一次"},
        {"another name for the same rule", "[a:/]\nu = r\n[:glob:a:/]\n", 3,
         "这个节与前面的一个节描述的是同一条规则"},
        {"a bad rule before the repeat", "[a:/]\nu = w\n[a:/]\n", 2, "只写权限（w 而没有 r）无效"},
        {"a bad rule after the repeat", "[a:/]\n[a:/]\nu = w\n", 2, "同一个节出现了不止一次"},
        {"an undefined group and a repeat", "[groups]\ng = @missing\n[a:/]\n[a:/]\n", 4,
         "同一个节出现了不止一次"},
        {"groups twice", "[groups]\n[a:/]\n[groups]\n", 3, "同一个节出现了不止一次"},
        {"a late repeat of an early section", many + "[r10:/]\n", manylines + 1,
         "同一个节出现了不止一次"},
        {"of two repeats the earlier one", many + "[r5000:/]\n[r3:/]\n", manylines + 1,
         "同一个节出现了不止一次"},
        {"a repeat after a bad line", many + "[r1:/]\n", 0, nullptr},
    };
    // The last case: a bad line before the repeat wins.
    cases[8].bytes = "[r0:/]\nu = x\n" + many + "[r1:/]\n";
    cases[8].line = 2;
    cases[8].reason = "权限只能是 r、rw 或空";
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const auto fault = authzfault(each.bytes);
        // Stops the test here when no fault was found, because the next lines read through the
        // optional.
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->line, each.line);
        EXPECT_EQ(fault->reason, each.reason);
    }
    // The many sections have no fault of their own, so the faults found above come from the lines
    // added to them.
    EXPECT_FALSE(authzfault(many).has_value());
}

}  // namespace
}  // namespace orvane
