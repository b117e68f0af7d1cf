// The user and repository listings: which line lists which name.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "config/edit.h"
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

TEST(Listusers, UsersAreTheOptionsOfTheUsersSection) {
    const ListingCase cases[] = {
        {"empty file", "", {}},
        {"no option", "[users]\r\n# comment\r\n\r\n", {}},
        {"user line", "[users]\r\nalice = secret\r\n", {"alice"}},
        {"every form of option line",
         "[users]\r\na=1\r\nb = 2\r\nc\t= 3\r\nd: 4\r\ne :5\r\n",
         {"a", "b", "c", "d", "e"}},
        {"any character but the separators",
         "[users]\r\njohn.doe = x\r\nli-si = y\r\n",
         {"john.doe", "li-si"}},
        {"non-ASCII names",
         "[users]\r\n\xe5\xbc\xa0\xe4\xb8\x89 = x\r\n\xc3\xa9mile = x\r\n",
         {"\xe5\xbc\xa0\xe4\xb8\x89", "\xc3\xa9mile"}},
        {"a continuation line is no user", "[users]\r\nalice = a\r\n  bob = b\r\n", {"alice"}},
        {"a name alone is no user", "[users]\r\nalice\r\n", {}},
        {"comment not listed", "[users]\r\n#alice = x\r\n", {}},
        // svnserve has one account per name, compared without case; the last line's password
        // counts, and so does its spelling.
        {"a repeated name is one account, where it first stands",
         "[users]\r\nbob = 1\r\nalice = 2\r\nbob = 3\r\n",
         {"bob", "alice"}},
        {"case variants are one account, spelt as the last line",
         "[users]\r\nBob = 1\r\nsally = s\r\nbob = 2\r\n",
         {"bob", "sally"}},
        {"one account across [users] sections",
         "[users]\r\nHARRY = 1\r\n[x]\r\nharry = k\r\n[Users]\r\nHarry = 2\r\n",
         {"Harry"}},
        {"only the users section", "[users]\r\na = 1\r\n[other]\r\nb = 2\r\n", {"a"}},
        {"section name without case", "[Users]\r\na = 1\r\n", {"a"}},
        {"two users sections",
         "[users]\r\na = 1\r\n[x]\r\nb = 2\r\n[USERS]\r\nc = 3\r\n",
         {"a", "c"}},
        {"nothing before a section", "a = 1\r\n[users]\r\nb = 2\r\n", {"b"}},
        {"case kept", "[users]\r\nAlice = 1\r\n", {"Alice"}},
        {"only ASCII letters fold",
         "[users]\r\n\xc3\xa9 = 1\r\n\xc3\x89 = 2\r\n",
         {"\xc3\xa9", "\xc3\x89"}},
        {"LF file", "[users]\na = 1\nb = 2\n", {"a", "b"}},
        {"a lone CR ends nothing", "[users]\ra = 1\rb = 2\r", {}},
        {"byte-order mark", "\xEF\xBB\xBF[users]\r\na = 1\r\n", {"a"}},
        {"last line without end", "[users]\r\na = 1\r\nb = 2", {"a", "b"}},
    };
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/passwd", c.bytes);
        EXPECT_EQ(listusers(), c.names);
    }
}

TEST(Listitems, RepositoriesAreTheRootSections) {
    const ListingCase cases[] = {
        {"empty file", "", {}},
        {"header", "[alpha:/]\r\n", {"alpha"}},
        {"header with remark", "[alpha:/] remark\r\n", {"alpha"}},
        {"the name ends at the first ]", "[a:/]b:/]\r\n", {"a"}},
        {"no name: svnserve reads no repository", "[:/]\r\n", {}},
        {"spaces inside kept", "[ my repo :/]\r\n", {" my repo "}},
        {"path section not listed", "[alpha:/trunk]\r\n", {}},
        {"global and glob sections not listed", "[/]\r\n[:glob:alpha:/]\r\n", {}},
        {"groups section not listed", "[groups]\r\n", {}},
        {"rules and comments not listed", "[/]\r\nalice = rw\r\n# [a:/]\r\n", {}},
        {"indented header not listed", "[/]\r\n [alpha:/]\r\n", {}},
        {"duplicates kept in file order", "[b:/]\r\n[a:/]\r\n[b:/]\r\n", {"b", "a", "b"}},
        {"case kept", "[Alpha:/]\r\n", {"Alpha"}},
        {"a and ab both", "[a:/]\r\n[ab:/]\r\n", {"a", "ab"}},
        {"LF file", "[/]\n* = r\n[B:/]\nharry = rw\n", {"B"}},
        {"after a byte-order mark", "\xEF\xBB\xBF[B:/]\r\nharry = rw\r\n", {"B"}},
        {"a lone CR ends nothing", "[a:/]\r[b:/]\r", {"a"}},
        {"last line without end", "[a:/]\r\n[b:/]", {"a", "b"}},
    };
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/authz", c.bytes);
        EXPECT_EQ(listitems(), c.names);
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

// A large file is searched for repeated names bucket by bucket: repeats far apart, in other
// cases, and many names alike but for a digit or a letter's case still make one account each,
// as a plain table of folded names makes them.
TEST(Listusers, RepeatsInALargeFileAreOneAccountEach) {
    std::string bytes = "[users]\r\n";
    std::vector<std::string> lines;
    for (int i = 0; i < 30000; ++i) lines.push_back("user" + std::to_string(i));
    for (int i = 0; i < 30000; i += 7) lines.push_back("USER" + std::to_string(i));
    for (int i = 29999; i >= 0; i -= 1013) lines.push_back("User" + std::to_string(i));
    for (int i = 0; i < 3000; ++i) lines.push_back("Zed" + std::to_string(i % 1500));
    Names expected;
    std::map<std::string, std::size_t> accounts;
    for (const auto& name : lines) {
        bytes += name + " = pw\r\n";
        std::string key = name;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto [at, fresh] = accounts.emplace(key, expected.size());
        if (fresh)
            expected.push_back(name);
        else
            expected[at->second] = name;
    }
    test::TempInstallation installation;
    installation.write("conf/passwd", bytes);
    const Names listed = listusers();
    ASSERT_EQ(listed.size(), 31500u);
    EXPECT_EQ(listed, expected);
}

// The start-up lists both files and then reports what svnserve refuses in them: with a ReadOnce
// alive, every reader gets the same reading of each file, so a change in between is not seen,
// until a message is shown: what is read while it is open, or after it, is read anew, and so
// is everything once the ReadOnce is gone.
TEST(ReadOnce, TheStartUpsReadersShareOneReadingUntilAMessage) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    installation.write("conf/passwd", "[users]\r\nalice = pw\r\n");
    installation.write("conf/authz", "[repo:/]\r\nalice = rw\r\n");
    {
        ReadOnce once;
        EXPECT_EQ(listusers(), Names{"alice"});
        EXPECT_EQ(listitems(), Names{"repo"});
        installation.write("conf/passwd", "[users]\r\nbob = pw\r\n  stray\r\n[\r\n");
        installation.write("conf/authz", "[repo:/]\r\nalice = w\r\n[other:/]\r\n");
        reportfaults();
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_EQ(listusers(), Names{"alice"});
        EXPECT_EQ(listitems(), Names{"repo"});
        showmessage({"note", "title", Icon::None});
        EXPECT_EQ(listusers(), Names{"bob"});
        EXPECT_EQ(listitems(), (Names{"repo", "other"}));
        installation.write("conf/authz", "[repo:/]\r\n");
        EXPECT_EQ(listitems(), Names{"repo"});
    }
    installation.write("conf/authz", "[repo:/]\r\nalice = w\r\n");
    EXPECT_EQ(listusers(), Names{"bob"});
    EXPECT_EQ(listitems(), Names{"repo"});
    recorder.messages.clear();
    reportfaults();
    EXPECT_EQ(recorder.messages.size(), 2u);
}

// A file that cannot be read is not kept as read: it is tried again.
TEST(ReadOnce, AFailedReadingIsTriedAgain) {
    test::TempInstallation installation;
    ReadOnce once;
    EXPECT_THROW(listusers(), FileError);
    installation.write("conf/passwd", "[users]\r\ncarol = pw\r\n");
    EXPECT_EQ(listusers(), Names{"carol"});
}

}  // namespace
}  // namespace orvane
