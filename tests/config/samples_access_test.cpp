// The access at each repository's root of the access files others wrote, as the core says
// svnserve grants it, against the real svnauthz and the real svnserve on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/access.h"
#include "config/authzsections.h"
#include "config/configfile.h"
#include "config/installation.h"
#include "support/svnserver.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Users = std::vector<std::optional<std::string>>;

// Collects the users and repositories that each sample access file names, then puts the same
// question to effectiveaccessof() and to Subversion's own programs. samples() walks the fixture
// folder and sampleof() parses each file; both tests then go through the pairs of repository and
// user, matching answers[i] with users[i] by position. The svnauthz test covers the whole set
// offline, while the svnserve test takes only the names that end in .authz and tries real reads
// and commits.
struct Sample {
    std::string name, path, bytes;
    Users users;                            // anonymous, a stranger, everyone the file names
    std::vector<std::string> repositories;  // every one it names, and a stranger
};

// Everyone a rule, a group or an alias names, and every repository a section names.
Sample sampleof(const fs::path& path) {
    Sample sample{path.filename().string(),
                  path.string(),
                  test::readbytes(path.string()),
                  {std::nullopt, std::string("nobody")},
                  {}};
    std::set<std::string> users, repositories;
    // Lives outside the callback because an option belongs to the last section header seen.
    // Options under a section of another kind, Invalid included, are read as rules, which at worst
    // adds one more user to compare.
    auto kind = SectionName::Kind::Invalid;
    readconfig(sample.bytes, [&](const Entry& entry) {
        if (entry.kind == Entry::Kind::Section) {
            const auto name = readsectionname(entry.name);
            kind = name.kind;
            if (kind == SectionName::Kind::Rules && !name.repository.empty())
                repositories.insert(name.repository);
        }
        if (entry.kind != Entry::Kind::Option) return;
        if (kind == SectionName::Kind::Groups) {
            // References to other groups and to aliases are skipped here, since the users behind
            // them are collected where those are defined.
            for (const auto& member : groupmembers(entry.value))
                if (member[0] != '@' && member[0] != '&') users.insert(member);
        } else if (kind == SectionName::Kind::Aliases) {
            users.insert(std::string(entry.value));
        } else {
            std::string_view who = entry.name;
            // The inverting mark is not part of the name: ~alice adds alice, the one user such a
            // rule leaves out.
            if (!who.empty() && who[0] == '~') who.remove_prefix(1);
            if (isuserrule(who)) users.insert(std::string(who));
        }
    });
    for (const auto& user : users)
        if (!user.empty()) sample.users.push_back(user);
    sample.repositories.assign(repositories.begin(), repositories.end());
    // Comes after the named ones, so that rules which name no repository are also tested where
    // nothing more specific applies.
    sample.repositories.push_back("stranger");
    return sample;
}

std::vector<Sample> samples(bool originals) {
    std::vector<Sample> found;
    for (const auto& entry : fs::directory_iterator(fs::path(ORVANE_FIXTURES) / "existing")) {
        const std::string name = entry.path().filename().string();
        const auto at = name.find(".authz");
        // The suffix is 6 characters long, so team.authz (found at 4, length 10) is an original,
        // while team.authz.new (length 14) is taken only when originals is false.
        if (at == std::string::npos || (originals && at + 6 != name.size())) continue;
        found.push_back(sampleof(entry.path()));
    }
    return found;
}

std::string asked(const std::optional<std::string>& user) {
    return user ? *user : std::string("(anonymous)");
}

TEST(SamplesAccess, SvnauthzGrantsWhatTheCoreSays) {
    std::size_t compared = 0, granted = 0;
    for (const auto& sample : samples(false)) {
        for (const auto& repository : sample.repositories) {
            const auto answers = effectiveaccessof(sample.bytes, repository, sample.users);
            for (std::size_t i = 0; i < sample.users.size(); ++i) {
                std::vector<std::string> argv = {
                    "svnauthz", "accessof", sample.path, "--repository", repository, "--path", "/"};
                if (sample.users[i]) {
                    argv.push_back("--username");
                    argv.push_back(*sample.users[i]);
                }
                const auto result = test::runtool(argv);
                ASSERT_EQ(result.exitcode, 0) << result.output;
                // Its warnings (an empty group) come first, on standard error.
                std::string answer = result.output;
                // The final newline has to go first, or the search below would find it and leave
                // an empty answer. With "warning\nrw\n" the result is "rw"; with no newline left,
                // npos + 1 is 0 and the whole text is kept.
                if (!answer.empty() && answer.back() == '\n') answer.pop_back();
                answer = answer.substr(answer.rfind('\n') + 1);
                const std::string core = answers[i].access.empty() ? "no" : answers[i].access;
                EXPECT_EQ(answer, core) << sample.name << ", " << repository << ", "
                                        << asked(sample.users[i]) << ": " << answers[i].because;
                ++compared;
                if (!answers[i].access.empty()) ++granted;
            }
        }
    }
    // Without these floors an empty fixture folder, or samples that refuse everybody, would let
    // the test pass.
    EXPECT_GT(compared, 500u);
    EXPECT_GT(granted, 100u);
}

// Reading is a listing of the root, writing a property set on the root itself.
TEST(SamplesAccess, SvnserveGrantsWhatTheCoreSays) {
    test::TempInstallation installation;
    const std::string root = installation.path("backupsys/svnroot");
    test::SvnServer server(root);
    std::size_t compared = 0;
    std::set<std::string> seen;  // the outcomes met: the comparison must see each of them
    for (const auto& sample : samples(true)) {
        SCOPED_TRACE(sample.name);
        // Everyone, the stranger included, gets a valid login with the same password, so a refusal
        // comes from the access file and not from a failed login.
        std::string passwd = "[users]\n";
        for (const auto& user : sample.users)
            if (user) passwd += *user + " = pw\n";
        installation.write("conf/passwd", passwd);
        const std::string authz = installation.path("conf/" + sample.name);
        installation.write("conf/" + sample.name, sample.bytes);
        for (const auto& repository : sample.repositories) {
            const std::string folder = root + "/" + repository;
            if (!fs::exists(folder)) test::createrepository(folder);
            const auto answers = effectiveaccessof(sample.bytes, repository, sample.users);
            // Each user is asked under one setting only: anonymous under "read", named users under
            // "none". With "none" a named user has to log in, so a listing cannot succeed through
            // anonymous access.
            for (const std::string anonymous : {"none", "read"}) {
                // The server is already running, so the test relies on it reading a repository's
                // settings anew for each connection.
                test::writebytes(
                    folder + "/conf/svnserve.conf",
                    "[general]\nanon-access = " + anonymous +
                        "\nauth-access = write\npassword-db = " + installation.path("conf/passwd") +
                        "\nauthz-db = " + authz + "\n");
                for (std::size_t i = 0; i < sample.users.size(); ++i) {
                    const auto& user = sample.users[i];
                    // Anonymous connections get in only where the settings let them.
                    if (user.has_value() == (anonymous == "read")) continue;
                    const std::string name = user.value_or("");
                    const bool reads =
                        test::runsvn({"ls", server.url(repository)}, name, "pw").exitcode == 0;
                    seen.insert(std::string(user ? "user " : "anonymous ") +
                                (reads ? "reads" : "is refused"));
                    EXPECT_EQ(reads, !answers[i].access.empty())
                        << repository << ", " << asked(user);
                    // Anonymous access is at most "read" here, so there is no write to compare,
                    // and compared counts named users only.
                    if (!user) continue;
                    // The running count is the property's value, so each commit makes a real
                    // change even in a repository that an earlier sample used.
                    const auto write = test::runtool(
                        {"svnmucc", "--non-interactive", "--no-auth-cache", "--config-dir",
                         installation.path("svnconfig"), "--username", name, "--password", "pw",
                         "-m", "probe", "propset", "orvane:probe", std::to_string(compared),
                         server.url(repository)});
                    if (write.exitcode == 0) seen.insert("user writes");
                    EXPECT_EQ(write.exitcode == 0, answers[i].access == "rw")
                        << repository << ", " << asked(user) << ": " << write.output;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 50u);
    // Requiring all five outcomes keeps a server that refuses or admits everyone from passing as
    // agreement.
    EXPECT_EQ(seen, (std::set<std::string>{"anonymous is refused", "anonymous reads",
                                           "user is refused", "user reads", "user writes"}));
}

}  // namespace
}  // namespace orvane
