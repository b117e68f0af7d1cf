// The in-process oracle against the real tools: `svnauthz validate` and `svnauthz accessof`
// (which read the file as svnserve does) and logins to a real svnserve, on files that show
// the less obvious rules and on a few generated ones.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/configgrammar.h"
#include "support/svnoracle.h"
#include "support/svnserver.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

using test::grammar::escaped;
namespace svn = test::svn;

// Each shows a rule of Subversion 1.14 that a reader can easily get wrong.
const std::vector<std::string> accessfiles = {
    "[A:/]\nharry = rw\n",
    // A lone CR ends no line: the rule is part of the header's line and ignored.
    "[A:/]\rharry = rw\r",
    // Inside a value a CR is white space.
    "[A:/]\r\nharry = r\rw\r\n",
    // One byte-order mark is skipped; after a line end it is text.
    "\xEF\xBB\xBF[A:/]\r\nharry = rw\r\n",
    "\n\xEF\xBB\xBF[A:/]\r\nharry = rw\r\n",
    // "w" alone is refused, letters in any order and white space are not.
    "[A:/]\nharry = w\n",
    "[A:/]\nharry = wr\nsally = r  r\n",
    // A continuation line joins the value; an indented line after a header is refused.
    "[A:/]\nharry = r\n  w\n",
    "[A:/]\n harry = rw\n",
    // A group without members may be named; an undefined one may not.
    "[groups]\ng =\n[A:/]\n@g = rw\n",
    "[groups]\n[A:/]\n@g = rw\n",
    "[groups]\ng = @g\n",
    // A repository section wins over [/] for the users it names.
    "[/]\n* = rw\n[A:/]\nharry = r\n",
    "[A:/]\n~harry = r\n$authenticated = \n",
    "[A:/]\n[:glob:A:/]\n",
    "[A:/]\n[a:/]\nharry = rw\n",
    "[A:/]\nharry = r # no comment here\n",
    // A CR at the start of a line is dropped; a form feed indents.
    "[A:/]\n\rharry = rw\n",
    "[A:/]\nharry = r\n\fw\n",
    // A glob section limits the root, even one for "/*".
    "[:glob:A:/*]\nharry = r\n[A:/]\nharry = rw\n",
    "[A/x:/]\nharry = rw\n",
};

// svnauthz may warn first (an empty group named in a rule, say); the answer is the last line.
std::string lastline(std::string output) {
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output.substr(output.rfind('\n') + 1);  // from 0 when there is one line only
}

std::vector<std::string> withgenerated(std::vector<std::string> files) {
    for (std::uint64_t seed = 0; seed < 24; ++seed)
        files.push_back(test::grammar::accessfile(seed).bytes);
    return files;
}

TEST(SvnOracle, AuthzVerdictsAndAccessAreThoseOfSvnauthz) {
    test::TempInstallation folder;
    const std::string path = folder.path("conf/authz");
    const std::vector<std::optional<std::string>> users = {std::nullopt, "harry", "sally"};
    for (const auto& bytes : withgenerated(accessfiles)) {
        SCOPED_TRACE(escaped(bytes));
        test::writebytes(path, bytes);
        const auto error = svn::authzerror(bytes);
        const auto validate = test::runtool({"svnauthz", "validate", path});
        EXPECT_EQ(validate.exitcode, error ? 1 : 0) << validate.output;
        if (error) continue;
        std::vector<svn::AccessQuestion> questions;
        for (const auto& user : users)
            for (const std::string repository : {"A", "alpha"})
                for (const std::string at : {"/", "/trunk"})
                    questions.push_back({user, repository, at});
        const auto answers = svn::authzaccess(bytes, questions);
        ASSERT_TRUE(answers);
        for (std::size_t i = 0; i < questions.size(); ++i) {
            std::vector<std::string> argv = {
                "svnauthz", "accessof",       path, "--repository", questions[i].repository,
                "--path",   questions[i].path};
            if (questions[i].user) argv.insert(argv.end(), {"--username", *questions[i].user});
            const auto accessof = test::runtool(argv);
            EXPECT_EQ(accessof.exitcode, 0) << accessof.output;
            EXPECT_EQ(lastline(accessof.output), (*answers)[i])
                << questions[i].user.value_or("anonymous") << " on " << questions[i].repository
                << ":" << questions[i].path;
        }
    }
}

// The parser's own calls, declared by us: a header without options still counts as read.
TEST(SvnOracle, PasswordFileSectionsAndNamesAsTheParserGivesThem) {
    EXPECT_TRUE(svn::readpasswd("[users]\n").hasusers);
    EXPECT_TRUE(svn::readpasswd("[USERS] # accounts").hasusers);
    EXPECT_FALSE(svn::readpasswd("[ users ]\nharry = x\n").hasusers);
    EXPECT_FALSE(svn::readpasswd("").hasusers);
    const auto reading = svn::readpasswd("[users]\nharry = x\nHarry: y\n", {"HARRY", "sally"});
    EXPECT_FALSE(reading.error);
    EXPECT_EQ(reading.users, std::vector<std::string>{"harry"});
    EXPECT_EQ(reading.passwords,
              (std::vector<std::optional<std::string>>{std::string("y"), std::nullopt}));
    // Every line of [users], as the parser hands them over, with repeats and case variants.
    EXPECT_EQ(
        svn::readpasswd("[users]\nBob = 1\n[x]\nbob = k\n[USERS]\nbob = 2\nsally: 3\n").written,
        (std::vector<std::string>{"Bob", "bob", "sally"}));
    EXPECT_TRUE(svn::readpasswd("[users]\n").written.empty());
    EXPECT_TRUE(svn::readpasswd("[users]\n harry = x\n").error);
    // No verdict of the library's on an option without a name: refused.
    EXPECT_TRUE(svn::readpasswd("[users]\nharry = x\n= y\n").error);
    EXPECT_TRUE(svn::readpasswd("[users]\r\n\r:y\r\n").error);
    EXPECT_TRUE(svn::authzerror("\xEF\xBB\xBF=r\n"));
    EXPECT_FALSE(svn::readpasswd("[users]\nharry = =x\n  :y\n").error);
}

struct Login {
    std::string name, password;
};

struct PasswordCase {
    std::string bytes;
    std::vector<Login> logins;  // each succeeds exactly when the oracle reads that password
};

// Logins to a real svnserve succeed exactly for the passwords the oracle reads.
TEST(SvnOracle, PasswordsAreThoseSvnserveLogsInWith) {
    const std::vector<PasswordCase> cases = {
        {"[users]\nharry = x\n", {{"harry", "x"}, {"harry", "y"}}},
        {"[users]\rharry = x\r", {{"harry", "x"}}},
        {"[USERS]\nHarry: x y\n  z\n", {{"harry", "x y z"}, {"HARRY", "x y z"}, {"harry", "x y"}}},
        {"\xEF\xBB\xBF[users]\r\nharry=x\r\n", {{"harry", "x"}}},
        // [DEFAULT] lends its names to [users], once [users] holds any.
        {"[users]\nharry = a\n[DEFAULT]\nsally = s\n", {{"sally", "s"}}},
        {"[DEFAULT]\nsally = s\n[users]\n", {{"sally", "s"}}},
        // Values expand %(name)s.
        {"[users]\nharry = %(sally)s\nsally = s\n", {{"harry", "s"}, {"harry", "%(sally)s"}}},
        {"[users]\n harry = x\n", {{"harry", "x"}}},
    };
    test::TempInstallation installation;
    const std::string root = installation.path("backupsys/svnroot");
    test::createrepository(root + "/A");
    const std::string passwd = installation.path("conf/passwd");
    installation.write(
        "backupsys/svnroot/A/conf/svnserve.conf",
        "[general]\nanon-access = none\nauth-access = read\npassword-db = " + passwd + "\n");
    test::SvnServer server(root);
    for (const auto& entry : cases) {
        SCOPED_TRACE(escaped(entry.bytes));
        installation.write("conf/passwd", entry.bytes);
        std::vector<std::string> names;
        for (const auto& login : entry.logins) names.push_back(login.name);
        const auto reading = svn::readpasswd(entry.bytes, names);
        for (std::size_t i = 0; i < entry.logins.size(); ++i) {
            const auto& login = entry.logins[i];
            const bool expected = !reading.error && reading.passwords[i] == login.password;
            const auto result = test::runsvn({"ls", server.url("A")}, login.name, login.password);
            EXPECT_EQ(result.exitcode == 0, expected)
                << login.name << " / " << login.password << ": " << result.output;
        }
    }
}

}  // namespace
}  // namespace orvane
