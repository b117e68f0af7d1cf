// Generated access and password files, read by the core and by Subversion's own parsers: the
// two verdicts must agree on every file, and every edit of an accepted file must leave a file
// that svnserve accepts and that grants what it granted to everyone the edit was not about.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/authz.h"
#include "config/edit.h"
#include "config/faults.h"
#include "config/listings.h"
#include "config/passwd.h"
#include "config/replacewatch.h"
#include "support/configgrammar.h"
#include "support/svnoracle.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

// Every edit here hands its new bytes to the replacement as the edit of a large file does, a few
// at a time, so that what reaches the disk early is judged with the rest.
const test::EarlyHandover handedoverearly;

using test::grammar::accessfiles;
using test::grammar::escaped;
using test::grammar::passwordfiles;
using test::grammar::Reports;
using test::grammar::strangerepository;
using test::grammar::strangeuser;
using test::grammar::whom;
namespace svn = test::svn;

// svnserve compares password-file names after folding ASCII letters, and saveuser trims spaces.
std::string folded(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool refusedpasswords(const svn::PasswdReading& reading) {
    return reading.error.has_value() || !reading.hasusers;
}

// ---- Verdicts ----------------------------------------------------------------------------

using Verdict = std::function<bool(std::string_view)>;  // true: svnserve refuses the file

Reports accessverdicts(const Verdict& refuses, std::size_t* refusedcount = nullptr) {
    Reports reports;
    for (std::uint64_t seed = 0; seed < accessfiles && !reports.full(); ++seed) {
        const auto file = test::grammar::accessfile(seed);
        const auto error = svn::authzerror(file.bytes);
        if (error && refusedcount) ++*refusedcount;
        if (refuses(file.bytes) != error.has_value())
            reports.add(seed, file.bytes,
                        error ? "Subversion refuses it (" + *error + "), the core accepts it"
                              : "Subversion accepts it, the core refuses it");
    }
    return reports;
}

Reports passwordverdicts(const Verdict& refuses, std::size_t* refusedcount = nullptr) {
    Reports reports;
    for (std::uint64_t seed = 0; seed < passwordfiles && !reports.full(); ++seed) {
        const auto file = test::grammar::passwordfile(seed);
        const auto reading = svn::readpasswd(file.bytes);
        const bool refused = refusedpasswords(reading);
        if (refused && refusedcount) ++*refusedcount;
        if (refuses(file.bytes) != refused)
            reports.add(seed, file.bytes,
                        !refused ? "svnserve reads it with a [users] section, the core refuses it"
                        : reading.error
                            ? "svnserve refuses it (" + *reading.error + "), the core accepts it"
                            : "svnserve reads no [users] section, the core accepts it");
    }
    return reports;
}

const Verdict corefaultsauthz = [](std::string_view bytes) {
    return authzfault(bytes).has_value();
};
const Verdict corefaultspasswd = [](std::string_view bytes) {
    return passwdfault(bytes).has_value();
};

TEST(DifferentialVerdicts, AccessFilesAsSubversionReadsThem) {
    const auto reports = accessverdicts(corefaultsauthz);
    EXPECT_TRUE(reports.texts.empty()) << reports.joined();
}

TEST(DifferentialVerdicts, PasswordFilesAsSvnserveReadsThem) {
    const auto reports = passwordverdicts(corefaultspasswd);
    EXPECT_TRUE(reports.texts.empty()) << reports.joined();
}

// The harness itself: Subversion agrees with itself on every file, a verdict that accepts
// everything is caught, and the sample holds plenty of files of either verdict.
TEST(DifferentialHarness, AgreesWithSubversionAndCatchesAWrongVerdict) {
    std::size_t refused = 0;
    EXPECT_TRUE(
        accessverdicts([](std::string_view b) { return svn::authzerror(b).has_value(); }, &refused)
            .texts.empty());
    EXPECT_GT(refused, accessfiles / 4);
    EXPECT_LT(refused, accessfiles * 3 / 4);
    EXPECT_FALSE(accessverdicts([](std::string_view) { return false; }).texts.empty());

    refused = 0;
    EXPECT_TRUE(
        passwordverdicts([](std::string_view b) { return refusedpasswords(svn::readpasswd(b)); },
                         &refused)
            .texts.empty());
    EXPECT_GT(refused, passwordfiles / 4);
    EXPECT_LT(refused, passwordfiles * 3 / 4);
    EXPECT_FALSE(passwordverdicts([](std::string_view) { return false; }).texts.empty());
}

// The sample holds what the grammar promises, and files that Subversion refuses for each of
// the reasons it has: without them an agreement would prove little.
TEST(DifferentialHarness, TheSampleCoversEveryLineKindAndEveryRefusal) {
    const std::vector<std::string> shapes = {"\xEF\xBB\xBF[",
                                             "\r\n",
                                             "\r[",
                                             "\n[",
                                             "[groups]",
                                             "[aliases]",
                                             "[/]",
                                             ":/]",
                                             ":/trunk]",
                                             "[:glob:",
                                             "= @",
                                             ", @",
                                             "&",
                                             "$authenticated",
                                             "$anonymous",
                                             "*",
                                             "~",
                                             " : ",
                                             "\t=\t",
                                             "=r",
                                             "\n  ",
                                             "\n\t",
                                             "\n#",
                                             "\n  #",
                                             "?",
                                             "/.]",
                                             "/..]",
                                             "[]",
                                             "\r\xEF\xBB\xBF",
                                             std::string(1, '\0')};
    const std::vector<std::string> refusals = {"Section appears more than once",
                                               "Can't override definition of group",
                                               "Can't override definition of alias",
                                               "Recursive definition of group",
                                               "Undefined group",
                                               "was never defined",
                                               "refers to undefined group",
                                               "Write-only access entry",
                                               "The access mode",
                                               "Section header expected",
                                               "Option expected",
                                               "Comment must start in the first column",
                                               "Section header must end with ']'",
                                               "Section header must start in the first column",
                                               "Option must end with",
                                               "Invalid type token",
                                               "Non-canonical path",
                                               "Found '.' in",
                                               "Found '..' in",
                                               "Found empty name",
                                               "Empty repository name",
                                               "Alias name",
                                               "Group name",
                                               "Section is not valid",
                                               "double negatives",
                                               "will never match",
                                               "must be a single '*'",
                                               "may not begin with",
                                               "describes the same rule",
                                               "Access entry token",
                                               "undefined group '@ghost'",
                                               "assertion failed"};
    std::vector<bool> shaped(shapes.size()), refused(refusals.size());
    bool openlast = false;
    for (std::uint64_t seed = 0; seed < accessfiles; ++seed) {
        const auto file = test::grammar::accessfile(seed);
        for (std::size_t i = 0; i < shapes.size(); ++i)
            if (file.bytes.find(shapes[i]) != std::string::npos) shaped[i] = true;
        if (!file.bytes.empty() && file.bytes.back() != '\n' && file.bytes.back() != '\r')
            openlast = true;
        if (const auto error = svn::authzerror(file.bytes))
            for (std::size_t i = 0; i < refusals.size(); ++i)
                if (error->find(refusals[i]) != std::string::npos) refused[i] = true;
    }
    for (std::size_t i = 0; i < shapes.size(); ++i)
        EXPECT_TRUE(shaped[i]) << "no access file holds " << escaped(shapes[i]);
    for (std::size_t i = 0; i < refusals.size(); ++i)
        EXPECT_TRUE(refused[i]) << "no access file is refused with " << refusals[i];
    EXPECT_TRUE(openlast);

    const std::vector<std::string> passwordshapes = {"[users]",
                                                     "[Users]",
                                                     "[USERS]",
                                                     "[DEFAULT]",
                                                     "[general]",
                                                     "Harry",
                                                     "HARRY",
                                                     "=",
                                                     ": ",
                                                     "\t=\t",
                                                     "\n  more",
                                                     "\n#",
                                                     "\r\n",
                                                     "\r[",
                                                     "\xEF\xBB\xBF[",
                                                     "[]",
                                                     "\r\xEF\xBB\xBF",
                                                     std::string(1, '\0')};
    const std::vector<std::string> passwordrefusals = {
        "Section header expected",
        "Option expected",
        "Option must end with",
        "Section header must end with ']'",
        "Section header must start in the first column",
        "Comment must start in the first column"};
    std::vector<bool> passwordshaped(passwordshapes.size()),
        passwordrefused(passwordrefusals.size());
    bool withoutusers = false, afternameless = false;
    for (std::uint64_t seed = 0; seed < passwordfiles; ++seed) {
        const auto file = test::grammar::passwordfile(seed);
        for (std::size_t i = 0; i < passwordshapes.size(); ++i)
            if (file.bytes.find(passwordshapes[i]) != std::string::npos) passwordshaped[i] = true;
        const auto reading = svn::readpasswd(file.bytes);
        if (!reading.error && !reading.hasusers) withoutusers = true;
        // A name after "[]" that follows a section with a name.
        const auto nameless = file.bytes.find("[]");
        if (reading.error && reading.error->find("Section header expected") != std::string::npos &&
            nameless != std::string::npos &&
            file.bytes.rfind("[users]", nameless) != std::string::npos)
            afternameless = true;
        if (reading.error)
            for (std::size_t i = 0; i < passwordrefusals.size(); ++i)
                if (reading.error->find(passwordrefusals[i]) != std::string::npos)
                    passwordrefused[i] = true;
    }
    for (std::size_t i = 0; i < passwordshapes.size(); ++i)
        EXPECT_TRUE(passwordshaped[i]) << "no password file holds " << escaped(passwordshapes[i]);
    for (std::size_t i = 0; i < passwordrefusals.size(); ++i)
        EXPECT_TRUE(passwordrefused[i])
            << "no password file is refused with " << passwordrefusals[i];
    EXPECT_TRUE(withoutusers);
    EXPECT_TRUE(afternameless);
}

// ---- Access file edits -------------------------------------------------------------------

// Every question of one file: anonymous, each user it names and a stranger; each repository it
// names and a stranger; "/" and each path of its path sections.
std::vector<svn::AccessQuestion> questionsof(const test::grammar::AccessFile& file) {
    const auto repositories = test::grammar::askedrepositories(file);
    std::vector<svn::AccessQuestion> questions;
    for (const auto& user : test::grammar::askedusers(file))
        for (const auto& repository : repositories)
            for (const auto& path : file.paths) questions.push_back({user, repository, path});
    return questions;
}

// An edit is about a user (and the names svnserve logs in as that user) or about a repository.
struct About {
    std::optional<std::string> user;
    std::optional<std::string> repository;
    bool covers(const svn::AccessQuestion& question) const {
        if (user && question.user && folded(*question.user) == folded(*user)) return true;
        return repository && question.repository == *repository;
    }
};

// The first answers that changed for questions the edit was not about; empty when none did.
std::string accesschanges(const std::vector<svn::AccessQuestion>& questions,
                          const std::vector<std::string>& before,
                          const std::vector<std::string>& after, const About& about) {
    std::string changes;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < questions.size() && shown < 3; ++i) {
        if (about.covers(questions[i]) || before[i] == after[i]) continue;
        const auto& q = questions[i];
        changes += "\n  " + whom(q.user) + " on " + escaped(q.repository + ":" + q.path) + ": " +
                   before[i] + " -> " + after[i];
        ++shown;
    }
    return changes;
}

// The password file the access dialog's rows come from: every user the access files name.
std::string rowsusers() {
    std::string bytes = "[users]\r\n";
    for (const auto& user : test::grammar::accessusers()) bytes += user + " = pw\r\n";
    return bytes;
}

struct Tick {
    std::string user, access;
};

// The text the access dialog saves: its header, then one rule per ticked row.
std::string dialogsection(const std::string& repository, const std::vector<Tick>& ticks) {
    std::string text = "[" + repository + ":/]\r\n";
    for (const auto& tick : ticks) text += tick.user + " = " + tick.access + "\r\n";
    return text;
}

// The rows that were ticked and are not granted on the repository's root (whatever else the
// section keeps, a rule of a row only adds); empty when all are. A glob section can still take
// rights away there, even one for "/*", so a file with globs is not judged.
std::string tickchanges(const std::string& result, const std::string& repository,
                        const std::vector<Tick>& ticks) {
    if (result.find(":glob:") != std::string::npos) return "";
    std::vector<svn::AccessQuestion> rows;
    for (const auto& tick : ticks) rows.push_back({tick.user, repository, "/"});
    const auto granted = svn::authzaccess(result, rows);
    if (!granted) return "\n  the file is refused";
    std::string changes;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if ((*granted)[i] != "rw" && (*granted)[i] != ticks[i].access)
            changes += "\n  ticked " + escaped(ticks[i].user) + " = " + ticks[i].access +
                       ", granted " + (*granted)[i];
    return changes;
}

struct AccessEdit {
    std::string call;  // as written in C++, for the report
    About about;
    std::function<bool()> run;
    std::vector<Tick> ticks;  // of a dialog save: they must be granted afterwards
};

std::vector<AccessEdit> accessedits(std::uint64_t seed, const test::grammar::AccessFile& file) {
    // The file's own seed picks the targets, so that a report is reproduced by its seed alone.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    auto below = [&state](std::size_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::size_t>(state % n);
    };
    std::vector<std::string> users = file.users;
    users.push_back(strangeuser);
    std::vector<std::string> repositories = file.repositories;
    repositories.push_back(strangerepository);

    std::vector<AccessEdit> edits;
    const std::string user = users[below(users.size())];
    edits.push_back({"dropuserrules(" + escaped(user) + ")",
                     About{user, std::nullopt},
                     [user] { return dropuserrules(user); },
                     {}});

    const std::string saved = repositories[below(repositories.size())];
    std::vector<Tick> ticks;
    for (const auto& row : test::grammar::accessusers()) {
        const std::size_t tick = below(10);
        if (tick < 3) ticks.push_back({row, "r"});
        if (tick >= 3 && tick < 6) ticks.push_back({row, "rw"});
    }
    const std::string section = dialogsection(saved, ticks);
    edits.push_back({"saveitemsection(" + escaped(saved) + ", " + escaped(section) + ")",
                     About{std::nullopt, saved},
                     [saved, section] { return saveitemsection(saved, section); }, ticks});

    const std::string dropped = repositories[below(repositories.size())];
    edits.push_back({"dropitemsection(" + escaped(dropped) + ")",
                     About{std::nullopt, dropped},
                     [dropped] { return dropitemsection(dropped); },
                     {}});
    return edits;
}

// What one edit of one accepted file broke; empty when nothing.
std::string checkaccessedit(const test::TempInstallation& installation,
                            const test::grammar::AccessFile& file,
                            const std::vector<svn::AccessQuestion>& questions,
                            const std::vector<std::string>& before, const AccessEdit& edit) {
    const std::string users = rowsusers();
    installation.write("conf/authz", file.bytes);
    installation.write("conf/passwd", users);
    const bool done = edit.run();
    const std::string result = installation.read("conf/authz");
    const std::string problem = edit.call + (done ? " succeeded" : " failed");
    if (installation.read("conf/passwd") != users)
        return problem + " and changed the password file";
    if (!done)
        return result == file.bytes ? "" : problem + " but changed the file to " + escaped(result);

    const auto after = svn::authzaccess(result, questions);
    if (!after)
        return problem + " and svnserve refuses the result (" + *svn::authzerror(result) +
               "): " + escaped(result);
    std::string changes = accesschanges(questions, before, *after, edit.about);
    if (!edit.ticks.empty()) changes += tickchanges(result, *edit.about.repository, edit.ticks);
    if (changes.empty()) return "";
    return problem + " and changed access:" + changes + "\n  result: " + escaped(result);
}

TEST(DifferentialEdits, AccessFileEditsKeepEverythingTheyWereNotAbout) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    Reports reports;
    for (std::uint64_t seed = 0; seed < accessfiles && !reports.full(); ++seed) {
        const auto file = test::grammar::accessfile(seed);
        const auto questions = questionsof(file);
        const auto before = svn::authzaccess(file.bytes, questions);
        if (!before) continue;  // refused: the core's verdict decides, tested above
        for (const auto& edit : accessedits(seed, file)) {
            const std::string problem =
                checkaccessedit(installation, file, questions, *before, edit);
            if (!problem.empty()) reports.add(seed, file.bytes, problem);
        }
    }
    EXPECT_TRUE(reports.texts.empty()) << reports.joined();
}

// The checker finds a change to a repository an edit was not about, and only that.
TEST(DifferentialHarness, AccessChangesAreFoundOutsideWhatTheEditIsAbout) {
    const std::string before = "[alpha:/]\nharry = rw\n[beta:/]\nharry = r\n";
    const std::string after = "[alpha:/]\nharry = r\n";
    const std::vector<svn::AccessQuestion> questions = {
        {"harry", "alpha", "/"}, {"harry", "beta", "/"}, {std::nullopt, "beta", "/"}};
    const auto was = svn::authzaccess(before, questions);
    const auto is = svn::authzaccess(after, questions);
    ASSERT_TRUE(was && is);
    EXPECT_EQ(accesschanges(questions, *was, *is, About{std::nullopt, "alpha"}),
              "\n  user \"harry\" on \"beta:/\": r -> no");
    EXPECT_EQ(accesschanges(questions, *was, *was, About{std::nullopt, "alpha"}), "");
    EXPECT_EQ(accesschanges(questions, *was, *is, About{"HARRY", std::nullopt}), "");
}

TEST(DifferentialHarness, TickedRowsMustBeGranted) {
    const std::vector<Tick> ticks = {{"harry", "rw"}, {"sally", "r"}};
    EXPECT_EQ(tickchanges("[alpha:/]\nharry = rw\nsally = rw\n", "alpha", ticks), "");
    EXPECT_EQ(tickchanges("[alpha:/]\nharry = r\n", "alpha", ticks),
              "\n  ticked \"harry\" = rw, granted r\n  ticked \"sally\" = r, granted no");
    EXPECT_EQ(tickchanges("[alpha:/]\nharry = rw\nsally = r\n[:glob:alpha:/*]\nharry = r\n",
                          "alpha", ticks),
              "");
}

// ---- Password file edits and reads -------------------------------------------------------

// The access file beside the password files: a deletion also edits it.
const std::string accessbeside =
    "[groups]\r\ndevs = harry, sally\r\n[alpha:/]\r\n@devs = rw\r\nharry = r\r\n";

const std::vector<std::string> newnames = {"carol", "Carol", "wang.wu", "li-si", "  dave  ", "x=y",
                                           "[bad",  "#c",    "t\tab",   "e:f",   "a b"};
const std::vector<std::string> newpasswords = {
    "newpass",   "N3w0",       "two words", "p=q",
    "t\tab",     "  padded  ", "#lead",     "\xE4\xB8\xAD\xE6\x96\x87",
    "%(harry)s", "50%",        "x:y"};

struct PasswordEdit {
    std::string name, password, deleteflag;
};

std::vector<PasswordEdit> passwordedits(std::uint64_t seed, const std::vector<std::string>& names) {
    std::uint64_t state = seed * 0xBF58476D1CE4E5B9ull + 7;
    auto below = [&state](std::size_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::size_t>(state % n);
    };
    auto pick = [&below](const std::vector<std::string>& from) { return from[below(from.size())]; };
    // Existing names as written, and in another letter case.
    std::string existing = names.empty() ? pick(newnames) : pick(names);
    if (below(3) == 0)
        for (char& c : existing)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return {{existing, pick(newpasswords), ""},
            {pick(newnames), pick(newpasswords), ""},
            {names.empty() ? pick(newnames) : pick(names), "placeholder", "Yes"}};
}

// svnserve's accounts from the lines of [users] as its parser hands them over: one per name as
// svnserve compares them, where the name first stands, spelt as its last line.
std::vector<std::string> accountsof(const std::vector<std::string>& written) {
    std::vector<std::string> accounts;
    for (const auto& name : written) {
        const auto same = std::find_if(accounts.begin(), accounts.end(), [&](const std::string& a) {
            return folded(a) == folded(name);
        });
        if (same == accounts.end())
            accounts.push_back(name);
        else
            *same = name;
    }
    return accounts;
}

// One name per user as svnserve tells them apart.
void addname(std::vector<std::string>& names, const std::string& name) {
    if (std::none_of(names.begin(), names.end(),
                     [&name](const std::string& known) { return folded(known) == folded(name); }))
        names.push_back(name);
}

std::string callof(const PasswordEdit& edit) {
    return "saveuser(" + escaped(edit.name) + ", " + escaped(edit.password) + ", " +
           escaped(edit.deleteflag) + ")";
}

std::string checkpasswordedit(const test::TempInstallation& installation, const std::string& bytes,
                              std::vector<std::string> names, const PasswordEdit& edit) {
    const std::string target = trimmed(edit.name);
    addname(names, target);
    const auto before = svn::readpasswd(bytes, names);
    installation.write("conf/passwd", bytes);
    installation.write("conf/authz", accessbeside);
    const bool done = saveuser(edit.name, edit.password, edit.deleteflag);
    const std::string result = installation.read("conf/passwd");
    const std::string access = installation.read("conf/authz");
    const std::string problem = callof(edit) + (done ? " succeeded" : " failed");
    if (!done) {
        if (result != bytes) return problem + " but changed the file to " + escaped(result);
        if (access != accessbeside) return problem + " but changed the access file";
        return "";
    }
    if (auto error = svn::authzerror(access))
        return problem + " and svnserve refuses the access file (" + *error + ")";
    const auto after = svn::readpasswd(result, names);
    if (refusedpasswords(after))
        return problem + " and svnserve " +
               (after.error ? "refuses the result (" + *after.error + ")"
                            : std::string("reads no [users] section")) +
               ": " + escaped(result);
    std::string changes;
    // However often and in whichever case the file held the name, one line of it stays.
    const auto lines =
        std::count_if(after.written.begin(), after.written.end(),
                      [&](const std::string& n) { return folded(n) == folded(target); });
    if (lines != (edit.deleteflag.empty() ? 1 : 0))
        changes += "\n  " + std::to_string(lines) + " lines of the user in [users]";
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto show = [](const std::optional<std::string>& p) {
            return p ? escaped(*p) : std::string("no password");
        };
        if (folded(names[i]) == folded(target)) {
            const std::optional<std::string> wanted =
                edit.deleteflag.empty() ? std::optional<std::string>(trimmed(edit.password))
                                        : std::nullopt;
            if (after.passwords[i] != wanted)
                changes += "\n  " + escaped(names[i]) + " logs in with " +
                           show(after.passwords[i]) + ", wanted " + show(wanted);
        } else if (after.passwords[i] != before.passwords[i]) {
            // svnserve reads [DEFAULT] only while [users] holds a name: saving the first name
            // or deleting the last switches every name found only in [DEFAULT] on or off.
            // Nothing but [DEFAULT] itself could keep those, and the program writes no line
            // there.
            const bool switched = before.users.empty() != after.users.empty();
            auto inusers = [&](const std::vector<std::string>& users) {
                return std::any_of(users.begin(), users.end(), [&](const std::string& u) {
                    return folded(u) == folded(names[i]);
                });
            };
            if (switched && !inusers(before.users) && !inusers(after.users)) continue;
            changes += "\n  other user " + escaped(names[i]) + ": " + show(before.passwords[i]) +
                       " -> " + show(after.passwords[i]);
        }
    }
    if (changes.empty()) return "";
    return problem + ":" + changes + "\n  result: " + escaped(result);
}

TEST(DifferentialEdits, PasswordFileEditsChangeOnlyTheUserAskedFor) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    Reports reports;
    for (std::uint64_t seed = 0; seed < passwordfiles && !reports.full(); ++seed) {
        const auto file = test::grammar::passwordfile(seed);
        const auto reading = svn::readpasswd(file.bytes);
        if (refusedpasswords(reading)) continue;
        std::vector<std::string> names;
        for (const auto& name : file.users) addname(names, name);
        for (const auto& name : reading.users) addname(names, name);
        addname(names, "nobody");
        for (const auto& edit : passwordedits(seed, reading.users)) {
            const std::string problem = checkpasswordedit(installation, file.bytes, names, edit);
            if (!problem.empty()) reports.add(seed, file.bytes, problem);
        }
    }
    EXPECT_TRUE(reports.texts.empty()) << reports.joined();
}

// What the user dialog shows and the user tree lists is what svnserve logs in with.
TEST(DifferentialReads, PasswordsAndUserListAsSvnserveReadsThem) {
    test::TempInstallation installation;
    Reports reports;
    for (std::uint64_t seed = 0; seed < passwordfiles && !reports.full(); ++seed) {
        const auto file = test::grammar::passwordfile(seed);
        const auto names = svn::readpasswd(file.bytes).users;
        const auto reading = svn::readpasswd(file.bytes, names);
        if (refusedpasswords(reading)) continue;
        installation.write("conf/passwd", file.bytes);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string shown = getpassword(names[i]);
            if (shown != reading.passwords[i].value_or(""))
                reports.add(seed, file.bytes,
                            "getpassword(" + escaped(names[i]) + ") gives " + escaped(shown) +
                                ", svnserve reads " + escaped(*reading.passwords[i]));
        }
        // Compared as svnserve compares names; a nameless line ("= x") lists nobody.
        auto foldedset = [](const std::vector<std::string>& list) {
            std::vector<std::string> set;
            for (const auto& name : list)
                if (!name.empty()) set.push_back(folded(name));
            std::sort(set.begin(), set.end());
            set.erase(std::unique(set.begin(), set.end()), set.end());
            return set;
        };
        // Every name of [users] is listed, and every listed name logs in: svnserve keeps a
        // [users] name that [DEFAULT] holds already in [DEFAULT], but logs in with it all the
        // same.
        // And each account once, as the parser gave its lines.
        const auto listed = listusers();
        const auto shownset = foldedset(listed), svnset = foldedset(names);
        const auto logins = svn::readpasswd(file.bytes, listed);
        bool everylistedlogsin = true;
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (!listed[i].empty() && !logins.passwords[i]) everylistedlogsin = false;
        if (!std::includes(shownset.begin(), shownset.end(), svnset.begin(), svnset.end()) ||
            !everylistedlogsin || listed != accountsof(reading.written)) {
            std::string text = "listusers() gives";
            for (const auto& name : listed) text += " " + escaped(name);
            text += "; svnserve's [users] holds";
            for (const auto& name : names) text += " " + escaped(name);
            reports.add(seed, file.bytes, text);
        }
    }
    EXPECT_TRUE(reports.texts.empty()) << reports.joined();
}

// ---- The check of an edit from its changes -----------------------------------------------

// Every edit checks its result from what it changed and reads the whole result again only
// when that cannot tell; the full check is the judge. The edits here are those above, on
// accepted and refused files alike, and dialog saves whose text svnserve may refuse in a way
// only the rest of the file shows: a repeated header, a rule of an undefined group or alias,
// a group that names an unknown group or itself, an indented line, a second [groups].
struct Audit {
    std::size_t sure = 0, unsure = 0;
};
Audit& audit() {
    static Audit counts;
    return counts;
}

std::vector<std::string> hostilesections(const test::grammar::AccessFile& file) {
    const std::string repository = file.repositories.empty() ? "repo" : file.repositories[0];
    const std::string root = "[" + repository + ":/]\r\n";
    return {
        root + "@undefined = r\r\n",
        root + "&undefined = rw\r\n",
        root + "~@undefined = r\r\n",
        root + "harry = w\r\n",
        root + " indented = r\r\n",
        root + "[" + repository + ":/]\r\n",
        root + "[groups]\r\nnewgroup = @missing\r\n",
        root + "[groups]\r\nloop = @loop\r\n",
        root + "[groups]\r\nfine = harry, sally\r\n[" + repository + ":/x]\r\n@fine = r\r\n",
        root + "[aliases]\r\nnewalias = harry\r\n[" + repository + ":/y]\r\n&newalias = r\r\n",
        root + "[other:/]\r\n[other:/]\r\n",
        root + "[:glob:" + repository + ":/]\r\n",
        root + "[]\r\nx = r\r\n",
        root + "# comment\r\n\r\n$authenticated = r\r\n",
    };
}

TEST(DifferentialEdits, TheCheckOfAnEditsChangesAgreesWithTheFullCheck) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    Reports reports;
    audit() = {};
    static std::uint64_t currentseed;
    static std::string currentfile, currentcall;
    static Reports* sink;
    sink = &reports;
    detail::editaudit = [](bool sure, bool refused) {
        if (!sure) {
            ++audit().unsure;
            return;
        }
        ++audit().sure;
        if (refused)
            sink->add(currentseed, currentfile,
                      currentcall +
                          ": sure from its changes that svnserve accepts the result, "
                          "which the full check refuses");
    };
    for (std::uint64_t seed = 0; seed < accessfiles && !reports.full(); ++seed) {
        const auto file = test::grammar::accessfile(seed);
        currentseed = seed;
        currentfile = file.bytes;
        auto edits = accessedits(seed, file);
        const std::string repository = file.repositories.empty() ? "repo" : file.repositories[0];
        for (const auto& section : hostilesections(file)) {
            edits.push_back(
                {"saveitemsection(" + escaped(repository) + ", " + escaped(section) + ")",
                 About{std::nullopt, repository},
                 [repository, section] { return saveitemsection(repository, section); },
                 {}});
        }
        const std::string added = file.repositories.empty() ? "fresh" : file.repositories.back();
        edits.push_back({"additemsection(" + escaped(added) + ")",
                         About{std::nullopt, added},
                         [added] {
                             try {
                                 additemsection(added);
                             } catch (const std::exception&) {
                                 return false;
                             }
                             return true;
                         },
                         {}});
        for (const auto& edit : edits) {
            installation.write("conf/authz", file.bytes);
            installation.write("conf/passwd", rowsusers());
            currentcall = edit.call;
            edit.run();
        }
    }
    for (std::uint64_t seed = 0; seed < passwordfiles && !reports.full(); ++seed) {
        const auto file = test::grammar::passwordfile(seed);
        currentseed = seed;
        currentfile = file.bytes;
        for (const auto& edit : passwordedits(seed, svn::readpasswd(file.bytes).users)) {
            installation.write("conf/passwd", file.bytes);
            installation.write("conf/authz", accessbeside);
            currentcall = callof(edit);
            saveuser(edit.name, edit.password, edit.deleteflag);
        }
    }
    detail::editaudit = nullptr;
    EXPECT_TRUE(reports.texts.empty()) << reports.joined();
    // Both ways were taken: the judge had something to judge, and the full check still runs.
    EXPECT_GT(audit().sure, 0u);
    EXPECT_GT(audit().unsure, 0u);
}

// Edits one after another on one file, as an administrator makes them: each edit whose check
// from its changes is sure keeps the state of the file it wrote, which must be the state that
// reading that file gives, and the next edit's check from that state is never sure of a result
// that the full check refuses.
TEST(DifferentialEdits, EditsInARowKeepTheStateThatReadingTheirFileGives) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    Reports reports;
    static std::uint64_t currentseed;
    static std::string currentcall;
    static Reports* sink;
    static std::size_t sure;
    sink = &reports;
    sure = 0;
    detail::editaudit = [](bool issure, bool refused) {
        if (!issure) return;
        ++sure;
        if (refused)
            sink->add(currentseed, {},
                      currentcall +
                          ": sure that svnserve accepts the result, which the full "
                          "check refuses");
    };
    std::size_t kept = 0;
    for (std::uint64_t seed = 0; seed < accessfiles && !reports.full(); ++seed) {
        const auto file = test::grammar::accessfile(seed);
        currentseed = seed;
        installation.write("conf/authz", file.bytes);
        installation.write("conf/passwd", rowsusers());
        auto edits = accessedits(seed, file);
        const std::string repository = file.repositories.empty() ? "repo" : file.repositories[0];
        for (const auto& section : hostilesections(file))
            edits.push_back(
                {"saveitemsection(" + escaped(repository) + ", " + escaped(section) + ")",
                 About{std::nullopt, repository},
                 [repository, section] { return saveitemsection(repository, section); },
                 {}});
        for (const auto& edit : edits) {
            currentcall = edit.call;
            const std::size_t before = sure;
            edit.run();
            if (sure == before) continue;
            const std::string difference =
                detail::writtenstatedifference(installation.read("conf/authz"));
            if (difference.empty())
                ++kept;
            else if (difference != "no state kept")
                reports.add(seed, installation.read("conf/authz"),
                            edit.call + ": the state kept differs from the file's: " + difference);
        }
    }
    detail::editaudit = nullptr;
    EXPECT_TRUE(reports.texts.empty()) << reports.joined();
    // The kept states were there to be compared.
    EXPECT_GT(kept, 0u);
}

}  // namespace
}  // namespace orvane
