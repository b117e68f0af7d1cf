// Reading and editing repository sections and user rules in the access file.
#include <gtest/gtest.h>

#include "config/authz.h"
#include "config/installation.h"
#include "config/replacewatch.h"
#include "support/testsupport.h"

namespace orvane {

// Found by argument-dependent lookup, so beside Rule and not in the unnamed namespace.
bool operator==(const Rule& a, const Rule& b) {
    return a.name == b.name && a.access == b.access;
}
void PrintTo(const Rule& rule, std::ostream* out) {
    *out << "(" << rule.name << ", " << rule.access << ")";
}

namespace {

const RuleTable none{{"", ""}};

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
        {"indented, trailing spaces", "[a:/]\r\n   alice = rw   \r\n", "a", {{"alice", "rw"}}},
        {"two separators", "[a:/]\r\nalice = rw = r\r\n", "a", {{"alice", "rw"}}},
        {"no space before =", "[a:/]\r\nalice= rw\r\n", "a", {{"alice= rw", ""}}},
        {"no space after =", "[a:/]\r\nalice =rw\r\n", "a", {{"alice =rw", ""}}},
        {"begins with the separator", "[a:/]\r\n = r\r\n", "a", {{"", "r"}}},
        {"indented comment is a rule", "[a:/]\r\n  # x = r\r\n", "a", {{"# x", "r"}}},
        {"tab line is a rule", "[a:/]\r\n\t\r\n", "a", {{"\t", ""}}},
        {"order kept, duplicates kept",
         "[a:/]\r\nb = r\r\na = rw\r\nb = rw\r\n",
         "a",
         {{"b", "r"}, {"a", "rw"}, {"b", "rw"}}},
        {"groups section ends it", "[a:/]\r\nx = r\r\n[groups]\r\ny = r\r\n", "a", {{"x", "r"}}},
        {"path section ends it and is not read",
         "[a:/]\r\nx = r\r\n[a:/trunk]\r\ny = r\r\n",
         "a",
         {{"x", "r"}}},
        {"indented bracket line does not end it",
         "[a:/]\r\n [b:/]\r\nx = r\r\n",
         "a",
         {{"[b:/]", ""}, {"x", "r"}}},
        {"two sections, file order",
         "[a:/]\r\nx = r\r\n[b:/]\r\nz = r\r\n[a:/]\r\ny = rw\r\n",
         "a",
         {{"x", "r"}, {"y", "rw"}}},
        {"header right after a section goes on reading",
         "[a:/]\r\nx = r\r\n[a:/]\r\ny = r\r\n",
         "a",
         {{"x", "r"}, {"y", "r"}}},
        {"last section up to the end, no line end", "[b:/]\r\n[a:/]\r\nx = r", "a", {{"x", "r"}}},
        {"a is not ab", "[ab:/]\r\nx = r\r\n", "a", none},
        {"ab is not a", "[a:/]\r\nx = r\r\n", "ab", none},
        {"header with remark", "[a:/] remark\r\nx = r\r\n", "a", {{"x", "r"}}},
        {"indented header not one", " [a:/]\r\nx = r\r\n", "a", none},
        {"other case not one", "[A:/]\r\nx = r\r\n", "a", none},
        {"CR alone ends lines", "[a:/]\rx = r\ry = rw\r", "a", {{"x", "r"}, {"y", "rw"}}},
        {"mixed file: alpha",
         test::fixture("config/authz-mixed"),
         "alpha",
         {{"alice", "rw"},
          {"#indented", "r"},
          {"bob", "r"},
          {"carol=r", ""},
          {"", "r"},
          {"[indented:/]", ""},
          {"frank", "rw"}}},
        {"mixed file: ab",
         test::fixture("config/authz-mixed"),
         "ab",
         {{"ab", "rw"}, {"abc", "r"}, {"ab= r", ""}, {"ab", "r"}}},
        {"mixed file: beta, last line", test::fixture("config/authz-mixed"), "beta", {{"ab", "r"}}},
    };
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/authz", c.bytes);
        EXPECT_EQ(getitemrules(c.item), c.rules);
    }
}

TEST(Getitemrules, MissingFileThrows) {
    test::TempInstallation installation;
    EXPECT_THROW(getitemrules("a"), FileError);
}

struct EditCase {
    const char* what;
    std::string before, name, after;
};

TEST(Dropitemsection, RemovesEverySectionOfTheRepository) {
    const EditCase cases[] = {
        {"empty file", "", "a", "\r\n"},
        {"no section still rewritten", "[b:/]\r\n\r\nx = r\r\n  \r\n", "a",
         "[b:/]\r\nx = r\r\n\r\n"},
        {"section in the middle", "[b:/]\r\n[a:/]\r\nx = r\r\n# c\r\n y = r\r\n[c:/]\r\n", "a",
         "[b:/]\r\n[c:/]\r\n\r\n"},
        {"two sections", "[a:/]\r\nx = r\r\n[b:/]\r\n[a:/]\r\ny = r\r\n", "a", "[b:/]\r\n\r\n"},
        {"last section, no line end", "[b:/]\r\n[a:/]\r\nx = r", "a", "[b:/]\r\n\r\n"},
        {"path section ends it and stays", "[a:/]\r\nx = r\r\n[a:/trunk]\r\ny = r\r\n", "a",
         "[a:/trunk]\r\ny = r\r\n\r\n"},
        {"ab untouched by a", "[ab:/]\r\nx = r\r\n[a:/]\r\n", "a", "[ab:/]\r\nx = r\r\n\r\n"},
        {"header with remark removed", "[a:/] old\r\nx = r\r\n", "a", "\r\n"},
        {"indented header not one", " [a:/]\r\nx = r\r\n", "a", " [a:/]\r\nx = r\r\n\r\n"},
        {"other case not one", "[A:/]\r\nx = r\r\n", "a", "[A:/]\r\nx = r\r\n\r\n"},
        {"lines before the first header stay", "# top\r\n[groups]\r\ng = x\r\n[a:/]\r\n", "a",
         "# top\r\n[groups]\r\ng = x\r\n\r\n"},
        {"mixed file", test::fixture("config/authz-mixed"), "alpha",
         test::fixture("config/authz-mixed.drop-alpha")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        installation.write("conf/authz", c.before);
        EXPECT_TRUE(dropitemsection(c.name));
        EXPECT_EQ(installation.read("conf/authz"), c.after);
        EXPECT_TRUE(recorder.messages.empty());
    }
}

TEST(Saveitemsection, ReplacesTheSectionAtTheEnd) {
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

TEST(Saveitemsection, SameBytesAsDropThenAppendInOneWrite) {
    const std::string sections[] = {"[alpha:/]\r\nzoe = rw\r\n", "[alpha:/]\r\n",
                                    "[alpha:/]\r\nno line end"};
    for (const auto& section : sections) {
        SCOPED_TRACE(section);
        test::TempInstallation installation;
        installation.write("conf/authz", test::fixture("config/authz-mixed"));
        ASSERT_TRUE(dropitemsection("alpha"));
        append(AuthzPath, section);
        const std::string twosteps = installation.read("conf/authz");

        installation.write("conf/authz", test::fixture("config/authz-mixed"));
        test::ReplaceWatch watch;
        ASSERT_TRUE(saveitemsection("alpha", section));
        EXPECT_EQ(installation.read("conf/authz"), twosteps);
        EXPECT_EQ(watch.started(), 1);
        EXPECT_EQ(watch.synced(), 1);
    }
    test::TempInstallation installation;
    installation.write("conf/authz", test::fixture("config/authz-mixed"));
    ASSERT_TRUE(saveitemsection("alpha", "[alpha:/]\r\nzoe = rw\r\n"));
    EXPECT_EQ(installation.read("conf/authz"), test::fixture("config/authz-mixed.save-alpha"));
}

TEST(Saveitemsection, FailureKeepsTheOldSection) {
    for (const char* step : {"created", "written", "synced"}) {
        SCOPED_TRACE(step);
        test::TempInstallation installation;
        const std::string before = "[a:/]\r\nx = r\r\n[b:/]\r\n";
        installation.write("conf/authz", before);
        test::ReplaceWatch watch(step);
        EXPECT_FALSE(saveitemsection("a", "[a:/]\r\ny = rw\r\n"));
        EXPECT_FALSE(dropitemsection("a"));
        EXPECT_EQ(installation.read("conf/authz"), before);
    }
    test::TempInstallation installation;
    EXPECT_FALSE(saveitemsection("a", "[a:/]\r\n"));
    EXPECT_FALSE(dropitemsection("a"));
    EXPECT_FALSE(test::exists(AuthzPath));
}

TEST(Dropuserrules, RemovesTheUsersLinesEverywhere) {
    const EditCase cases[] = {
        {"empty file", "", "ab", "\r\n"},
        {"user without lines still rewritten", "[a:/]\r\n\r\nx = r\r\n", "ab",
         "[a:/]\r\nx = r\r\n\r\n"},
        {"every section and outside", "ab = r\r\n[a:/]\r\nab = rw\r\n[groups]\r\nab and more\r\n",
         "ab", "[a:/]\r\n[groups]\r\n\r\n"},
        {"longer name stays", "[a:/]\r\nabc = r\r\nab = r\r\n", "ab", "[a:/]\r\nabc = r\r\n\r\n"},
        {"no-space rule stays", "[a:/]\r\nab= r\r\nab=r\r\n", "ab",
         "[a:/]\r\nab= r\r\nab=r\r\n\r\n"},
        {"indented rule stays", "[a:/]\r\n ab = r\r\n", "ab", "[a:/]\r\n ab = r\r\n\r\n"},
        {"case-sensitive", "[a:/]\r\nAb = r\r\n", "ab", "[a:/]\r\nAb = r\r\n\r\n"},
        {"headers stay without rules", "[a:/]\r\nab = r\r\n[b:/]\r\nab = rw", "ab",
         "[a:/]\r\n[b:/]\r\n\r\n"},
        {"mixed file", test::fixture("config/authz-mixed"), "ab",
         test::fixture("config/authz-mixed.drop-ab-rules")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        installation.write("conf/authz", c.before);
        EXPECT_TRUE(dropuserrules(c.name));
        EXPECT_EQ(installation.read("conf/authz"), c.after);
        EXPECT_TRUE(recorder.messages.empty());
    }
}

TEST(Dropuserrules, FailureShowsWhatWasGathered) {
    {
        SCOPED_TRACE("file missing");
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        EXPECT_FALSE(dropuserrules("ab"));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text, "发生错误:\r\n");
        EXPECT_EQ(recorder.messages[0].filebytes, "");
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
        EXPECT_EQ(recorder.messages[0].filebytes, "[a:/]\r\nabc = rw\r\n");
        EXPECT_EQ(recorder.messages[0].title, "错误");
        EXPECT_EQ(installation.read("conf/authz"), before);
    }
}

}  // namespace
}  // namespace orvane
