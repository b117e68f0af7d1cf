// Password and access files as administrators, svnadmin and Subversion's own tests wrote them
// (tests/fixtures/existing/SOURCES): what the routines read from them, and each edit compared
// as a whole file with the expected result beside the sample.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/authz.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

using Names = std::vector<std::string>;
using Rows = std::vector<std::pair<std::string, std::string>>;

std::string sample(const std::string& name) {
    return test::fixture("existing/" + name);
}

Rows rows(const RuleTable& table) {
    Rows result;
    for (const auto& rule : table) result.emplace_back(rule.name, rule.access);
    return result;
}

// The files that come with a fresh svnadmin repository: the partner of a sample whose own
// partner does not matter for the call.
const char* const defaultpasswd = "svnadmin.passwd";
const char* const defaultauthz = "svnadmin.authz";

TEST(ExistingFiles, ListUsersGivesEveryNameOfTheUsersSection) {
    const struct {
        const char* passwd;
        Names users;
    } cases[] = {
        {"svnadmin.passwd", {}},
        {"svntest.passwd", {"jrandom", "jconstant"}},
        {"zhouyouth.passwd", {"zhou", "cao"}},
        {"pjblog.passwd", {"zhg"}},
        {"openwebframe.passwd", {"wht3204661"}},
        {"subversion_image.passwd", {"wantao", "lilei", "lijia", "duanyue", "libingsi"}},
        {"sq-sdlottery.passwd", {"suches"}},
        {"svnbook.passwd", {"harry", "sally"}},
        {"svnbook-notepad.passwd", {"harry", "sally"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passwd);
        test::TempInstallation installation;
        installation.write("conf/passwd", sample(c.passwd));
        EXPECT_EQ(listusers(), c.users);
    }
}

TEST(ExistingFiles, ListItemsGivesEveryRepositoryHeader) {
    const Names tutorial{"proj1", "proj2", "bigproj", "TrainingRepos"};
    const struct {
        const char* authz;
        Names items;
    } cases[] = {
        // Commented-out examples and path sections name no repository.
        {"svnadmin.authz", {}},
        {"cocos2d-x.authz", {}},
        {"zhouyouth.authz", {}},
        {"subversion_image.authz", {}},
        {"svnbook-bug142.authz", {}},
        {"authz-test-issue4741.authz", {}},
        {"authz-test-global1.authz", {}},
        {"svnauthz-tests.authz", {}},
        {"openwebframe.authz", {"openwebframe"}},
        {"authz-test-inherit.authz", {"project1", "project2"}},
        {"authz-test-inherit-crlf.authz", {"project1", "project2"}},
        {"tutorial.authz", tutorial},
        {"tutorial-notepad.authz", tutorial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authz);
        test::TempInstallation installation;
        installation.write("conf/authz", sample(c.authz));
        EXPECT_EQ(listitems(), c.items);
    }
}

TEST(ExistingFiles, GetPasswordReadsTheLinesAsSvnserveDoes) {
    const struct {
        const char *passwd, *name, *password;
    } cases[] = {
        {"svnadmin.passwd", "harry", ""},  // only a comment
        {"svntest.passwd", "jconstant", "rayjandom"},
        // The server compares password-file names without regard to case.
        {"svntest.passwd", "JRandom", "rayjandom"},
        {"svnbook.passwd", "Sally", "barpassword"},
        {"zhouyouth.passwd", "zhou", "123456t"},
        {"zhouyouth.passwd", "cao", "cao"},  // last line, no line end
        {"pjblog.passwd", "zhg", "123"},
        {"openwebframe.passwd", "wht3204661", "03713204661"},
        {"subversion_image.passwd", "libingsi", "123456"},
        {"svnbook-notepad.passwd", "harry", "foopassword"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.passwd) + " " + c.name);
        test::TempInstallation installation;
        installation.write("conf/passwd", sample(c.passwd));
        EXPECT_EQ(getpassword(c.name), c.password);
    }
}

TEST(ExistingFiles, GetItemRulesReadsTheRepositorySection) {
    const Rows none{{"", ""}};
    const struct {
        const char *authz, *item;
        Rows rules;
    } cases[] = {
        // Every rule of the section in file order, the ones the dialog shows no row for
        // included; comments give no row.
        {"openwebframe.authz", "openwebframe", {{"@g_manager", "rw"}, {"*", "r"}}},
        {"authz-test-inherit.authz", "project1", {{"@customer", "r"}}},
        {"authz-test-inherit-crlf.authz", "project1", {{"@customer", "r"}}},
        {"authz-test-inherit.authz", "project2", none},  // last line of the file, no rules
        {"tutorial.authz", "bigproj", {{"@devteam1", "rw"}, {"@devteam2", "rw"}, {"trevor", "rw"}}},
        {"tutorial-notepad.authz", "proj1", {{"@devteam1", "rw"}}},
        // Path sections of calc are not calc's section.
        {"svnbook-bug142.authz", "calc", none},
        {"svnadmin.authz", "repository", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.authz) + " " + c.item);
        test::TempInstallation installation;
        installation.write("conf/authz", sample(c.authz));
        EXPECT_EQ(rows(getitemrules(c.item)), c.rules);
    }
}

// One call on a copy of a sample pair. An expected file of nullptr means the file must come
// out unchanged, byte for byte.
struct Edit {
    const char* passwd;  // sample in conf/passwd
    const char* authz;   // sample in conf/authz
    std::function<bool()> call;
    const char* passwdafter;
    const char* authzafter;
};

void check(const Edit& edit) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    installation.write("conf/passwd", sample(edit.passwd));
    installation.write("conf/authz", sample(edit.authz));

    EXPECT_TRUE(edit.call());
    EXPECT_TRUE(recorder.messages.empty()) << recorder.texts().front();
    EXPECT_EQ(installation.read("conf/passwd"),
              sample(edit.passwdafter ? edit.passwdafter : edit.passwd));
    EXPECT_EQ(installation.read("conf/authz"),
              sample(edit.authzafter ? edit.authzafter : edit.authz));
}

// What every expected file shows, as the format rules give it:
// - lines end at LF, CR LF or CR; a line that stays keeps its bytes and its own line end;
// - lines the program writes, a changed line included, end in the file's style: LF when its
//   first line ends with a lone LF, CR LF otherwise; a last line without a line end that stays
//   gets one in that style;
// - blank lines are dropped and the rebuilt file ends with one empty line;
// - a byte-order mark stays in front of the first line.
TEST(ExistingFiles, SaveuserEditsOnlyTheUsersSection) {
    const auto save = [](const char* name, const char* password) {
        return [=] { return saveuser(name, password, ""); };
    };
    const auto remove = [](const char* name) {
        return [=] { return saveuser(name, "placeholder", "Yes"); };
    };
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        // A new user goes at the end of [users], after the template's commented examples.
        {"add to the template",
         {"svnadmin.passwd", defaultauthz, save("sally", "sallyssecret"),
          "svnadmin.passwd.saveuser-sally", nullptr}},
        // A user without rules: the access file loses only its blank lines.
        {"delete a user who has no line",
         {"svnadmin.passwd", defaultauthz, remove("harry"), "svnadmin.passwd.saveuser-delete-harry",
          "svnadmin.authz.dropuserrules-harry"}},
        // Two [users] sections (the test suite appends its own to the template's): a new user
        // goes at the end of the last one, where the file's users are.
        {"add next to two users sections",
         {"svntest.passwd", defaultauthz, save("harry", "harryssecret"),
          "svntest.passwd.saveuser-harry", nullptr}},
        {"change in the second users section",
         {"svntest.passwd", defaultauthz, save("jconstant", "newsecret"),
          "svntest.passwd.saveuser-jconstant", nullptr}},
        {"delete from the second users section",
         {"svntest.passwd", defaultauthz, remove("jrandom"),
          "svntest.passwd.saveuser-delete-jrandom", "svnadmin.authz.dropuserrules-harry"}},
        // name=value without spaces is the user's line; the new line is name = value in the
        // file's style (LF: its first line ends with a lone LF), and so is the line end that the
        // last line gets.
        {"change a name=value line",
         {"zhouyouth.passwd", defaultauthz, save("zhou", "654321"),
          "zhouyouth.passwd.saveuser-zhou", nullptr}},
        // The CR LF line of zhou stays as it was; cao also leaves the group proj.
        {"delete the last line, no line end",
         {"zhouyouth.passwd", "zhouyouth.authz", remove("cao"),
          "zhouyouth.passwd.saveuser-delete-cao", "zhouyouth.authz.dropuserrules-cao"}},
        {"change in a CR LF file",
         {"pjblog.passwd", defaultauthz, save("zhg", "456"), "pjblog.passwd.saveuser-zhg",
          nullptr}},
        {"add after a last line without line end",
         {"pjblog.passwd", defaultauthz, save("harry", "harryssecret"),
          "pjblog.passwd.saveuser-harry", nullptr}},
        {"delete the only user, member of a group",
         {"openwebframe.passwd", "openwebframe.authz", remove("wht3204661"),
          "openwebframe.passwd.saveuser-delete-wht3204661",
          "openwebframe.authz.dropuserrules-wht3204661"}},
        {"delete one of five",
         {"subversion_image.passwd", "subversion_image.authz", remove("lilei"),
          "subversion_image.passwd.saveuser-delete-lilei",
          "subversion_image.authz.dropuserrules-lilei"}},
        // The form the program writes itself: only the password changes, and the empty line.
        {"change in the program's own form",
         {"sq-sdlottery.passwd", defaultauthz, save("suches", "bbbbbb"),
          "sq-sdlottery.passwd.saveuser-suches", nullptr}},
        {"add to the book's example",
         {"svnbook.passwd", defaultauthz, save("joe", "joespassword"),
          "svnbook.passwd.saveuser-joe", nullptr}},
        {"change after a byte-order mark",
         {"svnbook-notepad.passwd", defaultauthz, save("sally", "newpassword"),
          "svnbook-notepad.passwd.saveuser-sally", nullptr}},
        {"delete after a byte-order mark",
         {"svnbook-notepad.passwd", defaultauthz, remove("harry"),
          "svnbook-notepad.passwd.saveuser-delete-harry", "svnadmin.authz.dropuserrules-harry"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        check(c.edit);
    }
}

// A removed group member goes with one comma and the spaces beside it: the comma after it, or
// the one before it when it is the last member. The rest of the line stays as it was; an only
// member leaves "name =" behind: the definition line itself never goes.
TEST(ExistingFiles, DropuserrulesRemovesRulesAndGroupMembership) {
    const auto drop = [](const char* user) { return [=] { return dropuserrules(user); }; };
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        // A commented-out rule of harry is no rule.
        {"template",
         {defaultpasswd, "svnadmin.authz", drop("harry"), nullptr,
          "svnadmin.authz.dropuserrules-harry"}},
        {"template in CR LF",
         {defaultpasswd, "cocos2d-x.authz", drop("harry"), nullptr,
          "cocos2d-x.authz.dropuserrules-harry"}},
        // The changed member line is written in the file's style (LF); the CR LF lines that
        // stay keep theirs.
        {"last member of proj=zhou,cao",
         {defaultpasswd, "zhouyouth.authz", drop("cao"), nullptr,
          "zhouyouth.authz.dropuserrules-cao"}},
        {"first member of proj=zhou,cao",
         {defaultpasswd, "zhouyouth.authz", drop("zhou"), nullptr,
          "zhouyouth.authz.dropuserrules-zhou"}},
        {"only member of a group",
         {defaultpasswd, "openwebframe.authz", drop("wht3204661"), nullptr,
          "openwebframe.authz.dropuserrules-wht3204661"}},
        {"only member, group used through another group",
         {defaultpasswd, "authz-test-issue4741.authz", drop("userA"), nullptr,
          "authz-test-issue4741.authz.dropuserrules-userA"}},
        {"middle member",
         {defaultpasswd, "authz-test-inherit.authz", drop("user2"), nullptr,
          "authz-test-inherit.authz.dropuserrules-user2"}},
        {"middle member, CR LF",
         {defaultpasswd, "authz-test-inherit-crlf.authz", drop("user2"), nullptr,
          "authz-test-inherit-crlf.authz.dropuserrules-user2"}},
        {"last of two members",
         {defaultpasswd, "authz-test-inherit.authz", drop("customer2"), nullptr,
          "authz-test-inherit.authz.dropuserrules-customer2"}},
        {"member of two groups",
         {defaultpasswd, "tutorial.authz", drop("kate"), nullptr,
          "tutorial.authz.dropuserrules-kate"}},
        {"member of two groups, byte-order mark",
         {defaultpasswd, "tutorial-notepad.authz", drop("john"), nullptr,
          "tutorial-notepad.authz.dropuserrules-john"}},
        {"rule without access, name =",
         {defaultpasswd, "tutorial.authz", drop("dangerman"), nullptr,
          "tutorial.authz.dropuserrules-dangerman"}},
        {"one of five rules",
         {defaultpasswd, "subversion_image.authz", drop("lilei"), nullptr,
          "subversion_image.authz.dropuserrules-lilei"}},
        // Path sections are sections too; a section that loses its last rule keeps its header.
        {"rules in path sections",
         {defaultpasswd, "svnbook-bug142.authz", drop("sally"), nullptr,
          "svnbook-bug142.authz.dropuserrules-sally"}},
        {"rules in three path sections",
         {defaultpasswd, "authz-test-global1.authz", drop("userA"), nullptr,
          "authz-test-global1.authz.dropuserrules-userA"}},
        {"a rule with a trailing space",
         {defaultpasswd, "svnauthz-tests.authz", drop("groucho"), nullptr,
          "svnauthz-tests.authz.dropuserrules-groucho"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        check(c.edit);
    }
}

// The section text as the access dialog builds it: header and rows, CR LF. The saved section is
// the header, the old section's lines that the dialog shows no row for (rules of groups, of
// aliases, of * and of the $ tokens, comments) in their old order, then the rows; it goes to the
// end of the file after one empty line, in the file's style.
TEST(ExistingFiles, SaveitemsectionKeepsWhatTheDialogCannotShow) {
    const auto save = [](const char* item, const char* section) {
        return [=] { return saveitemsection(item, section); };
    };
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"new section in the LF template",
         {defaultpasswd, "svnadmin.authz", save("calc", "[calc:/]\r\nharry = rw\r\nsally = r\r\n"),
          nullptr, "svnadmin.authz.saveitemsection-calc"}},
        // The template's commented examples stand inside this section: they stay in it.
        {"group rule, * and comments",
         {defaultpasswd, "openwebframe.authz",
          save("openwebframe", "[openwebframe:/]\r\nwht3204661 = rw\r\n"), nullptr,
          "openwebframe.authz.saveitemsection-openwebframe"}},
        {"group rule, section moves past the last one",
         {defaultpasswd, "authz-test-inherit.authz",
          save("project1", "[project1:/]\r\nuser1 = rw\r\n"), nullptr,
          "authz-test-inherit.authz.saveitemsection-project1"}},
        {"group rule, CR LF",
         {defaultpasswd, "authz-test-inherit-crlf.authz",
          save("project1", "[project1:/]\r\nuser1 = rw\r\n"), nullptr,
          "authz-test-inherit-crlf.authz.saveitemsection-project1"}},
        // trevor's plain rule is replaced by the rows; the comment that ends the section moves
        // with it.
        {"two group rules and a plain rule",
         {defaultpasswd, "tutorial.authz",
          save("bigproj", "[bigproj:/]\r\njohn = rw\r\ntrevor = r\r\n"), nullptr,
          "tutorial.authz.saveitemsection-bigproj"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        check(c.edit);
    }
}

}  // namespace
}  // namespace orvane
