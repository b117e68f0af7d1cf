// The user and repository listings: which line lists which name.
#include <gtest/gtest.h>

#include "config/installation.h"
#include "config/listings.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

using Names = std::vector<std::string>;

struct ListingCase {
    const char* what;
    std::string bytes;
    Names names;
};

// The one-line tests give the same names as the listings.
Names namesbyline(const std::string& path, bool (*lists)(std::string_view, std::string&)) {
    Names names;
    std::string name = "untouched";
    for (const auto& line : readlines(path))
        if (lists(line, name)) names.push_back(name);
    return names;
}

TEST(Listusers, NamesAreTheLeadingRunOfLettersDigitsAndUnderscores) {
    const ListingCase cases[] = {
        {"empty file", "", {}},
        {"no matching line", "[users]\r\n# comment\r\n  alice = x\r\n\r\n", {}},
        {"user line", "alice = secret\r\n", {"alice"}},
        {"name directly followed by =", "alice=secret\r\n", {"alice"}},
        {"name alone", "alice\r\n", {"alice"}},
        {"stops at a dot", "john.doe = x\r\n", {"john"}},
        {"underscore and digits included", "_x9 = a\r\n9lives = b\r\n", {"_x9", "9lives"}},
        {"indented line not listed", " alice = x\r\n", {}},
        {"tab first not listed", "\talice = x\r\n", {}},
        {"header and comment not listed", "[users]\r\n#alice = x\r\n", {}},
        {"non-ASCII first letter not listed",
         "\xe5\xbc\xa0\xe4\xb8\x89 = x\r\n\xc3\xa9mile = x\r\n",
         {}},
        {"non-ASCII later ends the name", "ab\xc3\xa9 = x\r\n", {"ab"}},
        {"duplicates kept in file order",
         "bob = 1\r\nalice = 2\r\nbob = 3\r\n",
         {"bob", "alice", "bob"}},
        {"every section alike", "[users]\r\na = 1\r\n[other]\r\nb = 2\r\n", {"a", "b"}},
        {"case kept", "Alice = 1\r\nALICE = 2\r\n", {"Alice", "ALICE"}},
        {"CR alone ends lines", "a = 1\rb = 2\r", {"a", "b"}},
        {"LF-only file is one line", "a = 1\nb = 2\n", {"a"}},
        {"last line without end", "a = 1\r\nb = 2", {"a", "b"}},
    };
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/passwd", c.bytes);
        EXPECT_EQ(listusers(), c.names);
        EXPECT_EQ(namesbyline(PasswdPath, listsuser), c.names);
    }
}

TEST(Listitems, NamesStandBetweenTheFirstBracketAndTheLastColonSlashBracket) {
    const ListingCase cases[] = {
        {"empty file", "", {}},
        {"header", "[alpha:/]\r\n", {"alpha"}},
        {"header with remark", "[alpha:/] remark\r\n", {"alpha"}},
        {"last :/] counts", "[a:/]b:/]\r\n", {"a:/]b"}},
        {"empty name", "[:/]\r\n", {""}},
        {"spaces inside kept", "[ my repo :/]\r\n", {" my repo "}},
        {"path section not listed", "[alpha:/trunk]\r\n", {}},
        {"groups section not listed", "[groups]\r\n", {}},
        {"rules and comments not listed", "alice = rw\r\n# [a:/]\r\n", {}},
        {"indented header not listed", " [alpha:/]\r\n", {}},
        {"without leading bracket not listed", "alpha:/]\r\n", {}},
        {"duplicates kept in file order", "[b:/]\r\n[a:/]\r\n[b:/]\r\n", {"b", "a", "b"}},
        {"case kept", "[Alpha:/]\r\n", {"Alpha"}},
        {"a and ab both", "[a:/]\r\n[ab:/]\r\n", {"a", "ab"}},
        {"LF ends the search", "[a:/]\n[b:/]\r\n", {"a"}},
        {"no :/] before the LF", "[a\n:/]\r\n", {}},
        {"last line without end", "[a:/]\r\n[b:/]", {"a", "b"}},
    };
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/authz", c.bytes);
        EXPECT_EQ(listitems(), c.names);
        EXPECT_EQ(namesbyline(AuthzPath, listsitem), c.names);
    }
}

TEST(Listings, MissingFileThrows) {
    test::TempInstallation installation;
    EXPECT_THROW(listusers(), FileError);
    EXPECT_THROW(listitems(), FileError);
}

// Far beyond what a 16-bit counter holds.
TEST(Listings, FortyThousandNames) {
    test::TempInstallation installation;
    std::string passwd = "[users]\r\n", authz;
    for (int i = 0; i < 40000; ++i) {
        passwd += "user" + std::to_string(i) + " = pw\r\n";
        authz += "[repo" + std::to_string(i) + ":/]\r\n";
    }
    installation.write("conf/passwd", passwd);
    installation.write("conf/authz", authz);

    const auto users = listusers();
    ASSERT_EQ(users.size(), 40000u);
    EXPECT_EQ(users.front(), "user0");
    EXPECT_EQ(users[32767], "user32767");
    EXPECT_EQ(users.back(), "user39999");
    const auto items = listitems();
    ASSERT_EQ(items.size(), 40000u);
    EXPECT_EQ(items[32768], "repo32768");
    EXPECT_EQ(items.back(), "repo39999");
}

}  // namespace
}  // namespace orvane
