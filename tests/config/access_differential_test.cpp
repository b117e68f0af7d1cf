// Generated access files: the access the core says svnserve grants at each repository's root
// against Subversion's own svn_repos_authz_check_access, for every user the file names, a
// stranger and an anonymous connection, for reading and for writing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/access.h"
#include "config/installation.h"
#include "support/configgrammar.h"
#include "support/svnoracle.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

using test::grammar::accessfiles;
using test::grammar::askedrepositories;
using test::grammar::askedusers;
using test::grammar::escaped;
using test::grammar::Reports;
using test::grammar::whom;
namespace svn = test::svn;

using Users = std::vector<std::optional<std::string>>;

// svnauthz's words for the core's answers.
std::string asoracle(const std::string& access) {
    return access.empty() ? "no" : access;
}

using Model =
    std::function<std::vector<Effective>(std::string_view, const std::string&, const Users&)>;

// What a model says that Subversion does not, for the first few files where it differs.
Reports differences(const Model& model) {
    Reports reports;
    for (std::uint64_t seed = 0; seed < accessfiles && !reports.full(); ++seed) {
        const auto file = test::grammar::accessfile(seed);
        const auto users = askedusers(file);
        std::string found;
        for (const auto& repository : askedrepositories(file)) {
            std::vector<svn::AccessQuestion> questions;
            for (const auto& user : users) questions.push_back({user, repository, "/"});
            const auto oracle = svn::authzaccess(file.bytes, questions);
            const auto core = model(file.bytes, repository, users);
            for (std::size_t i = 0; i < users.size() && found.empty(); ++i) {
                const std::string wanted = oracle ? (*oracle)[i] : "no";
                if (asoracle(core[i].access) != wanted)
                    found = whom(users[i]) + " on " + escaped(repository + ":/") + ": core " +
                            asoracle(core[i].access) + " (" + escaped(core[i].because) +
                            "), Subversion " + wanted + (oracle ? "" : " (file refused)");
            }
            if (!found.empty()) break;
        }
        if (!found.empty()) reports.add(seed, file.bytes, found);
    }
    return reports;
}

TEST(DifferentialAccess, TheRootAccessIsSubversionsForEveryoneInEveryRepository) {
    const auto reports = differences(effectiveaccessof);
    EXPECT_TRUE(reports.texts.empty()) << reports.joined();
}

// The file-reading forms give the same answers as the one from bytes.
TEST(DifferentialAccess, TheFileFormsReadTheAccessFile) {
    test::TempInstallation installation;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        const auto file = test::grammar::accessfile(seed);
        installation.write("conf/authz", file.bytes);
        const std::vector<std::string> named = file.users;
        Users users(named.begin(), named.end());
        users.push_back(std::nullopt);
        for (const auto& repository : askedrepositories(file)) {
            const auto expected = effectiveaccessof(file.bytes, repository, users);
            const auto many = effectiveaccess(repository, named);
            ASSERT_EQ(many.size(), named.size());
            for (std::size_t i = 0; i < named.size(); ++i) {
                EXPECT_EQ(many[i].access, expected[i].access) << seed;
                EXPECT_EQ(many[i].because, expected[i].because) << seed;
                EXPECT_EQ(effectiveaccess(repository, named[i]).access, expected[i].access);
            }
            EXPECT_EQ(anonymousaccess(repository).access, expected.back().access) << seed;
        }
    }
}

// The comparison finds a wrong model, and the files hold the cases that make it hard: answers
// decided by the global root section, by globs below the root, by groups, tokens and
// inversions, and refused files.
TEST(DifferentialAccess, TheHarnessCatchesAWrongModelAndTheSampleHoldsTheHardCases) {
    const Model nothing = [](std::string_view, const std::string&, const Users& users) {
        return std::vector<Effective>(users.size());
    };
    EXPECT_FALSE(differences(nothing).texts.empty());
    // Every user asked as the stranger: rules by name would not count.
    const Model stranger = [](std::string_view bytes, const std::string& item, const Users& users) {
        Users asked;
        for (const auto& user : users) asked.push_back(user ? test::grammar::strangeuser : user);
        return effectiveaccessof(bytes, item, asked);
    };
    EXPECT_FALSE(differences(stranger).texts.empty());

    std::size_t global = 0, glob = 0, group = 0, token = 0, inverted = 0, refused = 0, granted = 0,
                anonymous = 0;
    for (std::uint64_t seed = 0; seed < accessfiles; ++seed) {
        const auto file = test::grammar::accessfile(seed);
        const auto users = askedusers(file);
        for (const auto& repository : askedrepositories(file)) {
            const auto answers = effectiveaccessof(file.bytes, repository, users);
            for (std::size_t i = 0; i < users.size(); ++i) {
                const auto& because = answers[i].because;
                if (!answers[i].access.empty()) ++granted;
                if (!users[i] && !answers[i].access.empty()) ++anonymous;
                if (because.rfind("[/] ", 0) == 0) ++global;
                if (because.rfind("[:glob:", 0) == 0 && !answers[i].access.empty()) ++glob;
                if (because.find('@') != std::string::npos) ++group;
                for (const char* mark : {"$", "* ", "*=", "*:", "*\t"})
                    if (because.find(mark) != std::string::npos) {
                        ++token;
                        break;
                    }
                if (because.find('~') != std::string::npos) ++inverted;
            }
        }
        if (svn::authzerror(file.bytes)) ++refused;
    }
    const std::vector<std::pair<const char*, std::size_t>> counts = {
        {"decided by [/]", global},
        {"granted by a glob", glob},
        {"decided by a group", group},
        {"decided by a token", token},
        {"decided by an inversion", inverted},
        {"refused files", refused},
        {"granted", granted},
        {"granted to anonymous", anonymous}};
    for (const auto& [what, count] : counts) EXPECT_GT(count, 20u) << what;
}

}  // namespace
}  // namespace orvane
