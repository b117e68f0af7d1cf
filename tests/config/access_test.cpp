// What svnserve grants at a repository's root, and the rule lines that decide it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/access.h"
#include "config/installation.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

// Checks the access svnserve gives a user at a repository's root, and the text that explains it,
// against hand-written access files. The table test passes bytes straight to effectiveaccessof.
// The other tests go through effectiveaccess and anonymousaccess, which take no path and read the
// file AuthzPath names, so a temporary installation has to exist first. An empty optional as the
// user stands for an anonymous connection, which is what this constant is for.
const std::optional<std::string> anonymous;

// Within one section the matching rules add up. Which section decides is settled per user: one
// with no rule that matches the user is passed over, even if it names the repository. So
// "[demo:/]" with only a rule for sally leaves harry to "[/]", while an empty "* =" there matches
// x and ends the search with no access.
TEST(Effectiveaccess, AsSvnserveCombinesTheRules) {
    const struct {
        const char* what;
        // The item is the bare repository name, "demo" for the section "[demo:/]".
        std::string bytes, item;
        std::optional<std::string> user;
        // The explanation is empty when the user's own rule in the repository's section gives the
        // answer, or when no rule matches. Otherwise it holds the deciding lines, with the
        // section's header once in front if they come from another section. A text here does not
        // mean access: "* =" explains a refusal, and for a refused file it is the faulty line.
        std::string access, because;
    } cases[] = {
        {"the user's own rule explains itself", "[demo:/]\nharry = rw\n", "demo", "harry", "rw",
         ""},
        {"a section's matching rules add up", "[demo:/]\nx =\n* = rw\n", "demo", "x", "rw",
         "* = rw"},
        {"an own rule that is outgranted is no explanation",
         "[demo:/]\nharry = r\n@devs = rw\n[groups]\ndevs = harry\n", "demo", "harry", "rw",
         "@devs = rw"},
        // svnauthz without --path names read here, which is the access somewhere in the
        // repository; at the root itself the repository's section holds.
        {"the repository's section beats [/] when it applies to the user",
         "[/]\n* = r\n[demo:/]\n* =\n", "demo", "x", "", "* ="},
        {"[/] where the repository has no section", "[/]\n* = r\n[demo:/]\n* =\n", "other", "x",
         "r", "[/] * = r"},
        {"[/] where the repository's section does not apply to the user",
         "[/]\nharry = rw\n[demo:/]\nsally = r\n", "demo", "harry", "rw", "[/] harry = rw"},
        {"nested groups", "[groups]\ndevs = @leads, bob\nleads = sally\n[demo:/]\n@devs = rw\n",
         "demo", "sally", "rw", "@devs = rw"},
        {"a group member by alias",
         "[aliases]\ns = sally\n[groups]\ndevs = &s\n[demo:/]\n@devs = r\n", "demo", "sally", "r",
         "@devs = r"},
        {"an alias rule", "[aliases]\nh = harry\n[demo:/]\n&h = r\n", "demo", "harry", "r",
         "&h = r"},
        {"an inversion matches everyone else", "[demo:/]\n~harry = rw\n", "demo", "sally", "rw",
         "~harry = rw"},
        {"an inversion does not match the one it names", "[demo:/]\n~harry = rw\n", "demo", "harry",
         "", ""},
        {"an inversion does not match anonymous connections", "[demo:/]\n~harry = rw\n", "demo",
         anonymous, "", ""},
        {"an inversion of an empty group matches nobody",
         "[groups]\nnone =\n[demo:/]\n~@none = rw\n", "demo", "harry", "", ""},
        {"$anonymous", "[demo:/]\n$anonymous = r\n$authenticated = rw\n", "demo", anonymous, "r",
         "$anonymous = r"},
        {"$authenticated", "[demo:/]\n$anonymous = r\n$authenticated = rw\n", "demo", "harry", "rw",
         "$authenticated = rw"},
        {"~$anonymous is every user", "[demo:/]\n~$anonymous = r\n", "demo", "harry", "r",
         "~$anonymous = r"},
        {"names are compared exactly", "[demo:/]\nHarry = rw\n", "demo", "harry", "", ""},
        {"a later glob for every level decides at the root",
         "[demo:/]\nharry = rw\n[:glob:demo:/**]\nharry = r\n", "demo", "harry", "r",
         "[:glob:demo:/**] harry = r"},
        {"a glob for the first level decides at the root even before the section",
         "[:glob:/*]\nharry = r\n[demo:/]\nharry = rw\n", "demo", "harry", "r",
         "[:glob:/*] harry = r"},
        {"a glob that does not apply to the user leaves the root section",
         "[:glob:/*]\nsally = r\n[demo:/]\nharry = rw\n", "demo", "harry", "rw", ""},
        {"deeper sections do not count", "[demo:/trunk]\nharry = rw\n[:glob:/t*]\nharry = rw\n",
         "demo", "harry", "", ""},
        {"other repositories do not count", "[beta:/]\nharry = rw\n", "demo", "harry", "", ""},
        {"every line that grants the answer, one per line",
         "[groups]\ndevs = harry\n[:glob:/**]\n@devs = rw\nharry = r\n* = rw\n", "demo", "harry",
         "rw", "[:glob:/**] @devs = rw\n* = rw"},
        {"a continuation line", "[demo:/]\n* = r\n w\n", "demo", "x", "rw", "* = r w"},
        {"lines as written, CR LF and all", "[/]\r\n*\t=  r \r\n", "demo", "x", "r", "[/] *\t=  r"},
        {"a file svnserve refuses grants nothing", "[demo:/]\nharry = rw\n@ghost = r\n", "demo",
         "harry", "", "@ghost = r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The braces make a list of one user. An empty optional is still an element, so the
        // anonymous cases get an answer too.
        const auto answer = effectiveaccessof(c.bytes, c.item, {c.user});
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].access, c.access);
        EXPECT_EQ(answer[0].because, c.because);
    }
}

// Sally gets rw from @devs, and "~sally =" does not match her. It does match harry but takes
// nothing from his own rw, and "nobody" matches it alone, which keeps the r of "[/]" from reaching
// that user. An anonymous connection matches no rule of the demo section, inversions included, so
// it falls through to "[/]".
TEST(Effectiveaccess, ManyUsersFromOneReadingInTheirOrder) {
    test::TempInstallation installation;
    installation.write("conf/authz",
                       "[groups]\r\ndevs = sally\r\n[/]\r\n* = r\r\n[demo:/]\r\nharry = rw\r\n"
                       "@devs = rw\r\n~sally =\r\n");
    const auto answers = effectiveaccess("demo", {"sally", "harry", "nobody"});
    // Answers stand at the index of the user asked about, and the lines below rely on there being
    // three.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].access, "rw");
    EXPECT_EQ(answers[0].because, "@devs = rw");
    EXPECT_EQ(answers[1].access, "rw");
    EXPECT_EQ(answers[1].because, "");
    EXPECT_EQ(answers[2].access, "");
    EXPECT_EQ(answers[2].because, "~sally =");
    EXPECT_EQ(effectiveaccess("demo", "harry").access, "rw");
    EXPECT_EQ(anonymousaccess("demo").access, "r");
    EXPECT_EQ(anonymousaccess("demo").because, "[/] * = r");
    // No users give no answers. The type is written out because effectiveaccess also takes a
    // single name, and bare braces would not say which form is meant.
    EXPECT_TRUE(effectiveaccess("demo", std::vector<std::string>{}).empty());
}

TEST(Effectiveaccess, AnUnreadableFileThrows) {
    test::TempInstallation installation;
    // Nothing is written under this name, so both calls have to throw. An empty answer would look
    // the same as a user without access.
    AuthzPath = installation.path("conf/missing");
    EXPECT_THROW(effectiveaccess("demo", "harry"), FileError);
    EXPECT_THROW(anonymousaccess("demo"), FileError);
}

}  // namespace
}  // namespace orvane
