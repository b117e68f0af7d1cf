// The dialogs' saves with their checks: a repository or a user deleted while the dialog was
// open is not brought back, decided under the save's own locks; and with another copy of the
// program deleting users and repositories (lockchild) while saves run, no save leaves a rule
// of a deleted user or a section of a deleted repository.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/guardedsave.h"
#include "config/installation.h"
#include "support/childprocess.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto Startup = 30s;  // a generous bound for a child to start, also under Wine

const char* resultname(ItemSave result) {
    switch (result) {
        case ItemSave::Saved:
            return "Saved";
        case ItemSave::RepositoryGone:
            return "RepositoryGone";
        case ItemSave::UsersUnknown:
            return "UsersUnknown";
        case ItemSave::Failed:
            return "Failed";
    }
    return "?";
}

TEST(Saveitemrows, ChecksTheRepositoryAndTheUsersAsTheFilesAreAtTheSave) {
    const std::string authz = "[groups]\r\nteam = bob\r\n[proj:/]\r\n@team = r\r\nalice = r\r\n";
    const RuleTable rows{{"alice", "rw"}, {"bob", "r"}, {"carol", ""}};
    const struct {
        const char* what;
        std::string passwd, authz;
        bool folder, listed;
        RuleTable rows;
        ItemSave result;
        std::string after;  // the access file afterwards; the same as before when empty
    } cases[] = {
        {"every row a user", "[users]\r\nalice = a\r\nbob = b\r\ncarol = c\r\n", authz, true, true,
         rows, ItemSave::Saved,
         "[groups]\r\nteam = bob\r\n\r\n[proj:/]\r\n@team = r\r\nalice = rw\r\nbob = r\r\n\r\n"},
        {"a user deleted meanwhile", "[users]\r\nalice = a\r\n", authz, true, true, rows,
         ItemSave::Saved,
         "[groups]\r\nteam = bob\r\n\r\n[proj:/]\r\n@team = r\r\nalice = rw\r\n\r\n"},
        {"users matched as listed", "[users]\r\nALICE = a\r\nbob = b\r\n", authz, true, true, rows,
         ItemSave::Saved, "[groups]\r\nteam = bob\r\n\r\n[proj:/]\r\n@team = r\r\nbob = r\r\n\r\n"},
        {"folder gone", "[users]\r\nalice = a\r\n", authz, false, true, rows,
         ItemSave::RepositoryGone, ""},
        {"section gone", "[users]\r\nalice = a\r\n", "[other:/]\r\n", true, true, rows,
         ItemSave::RepositoryGone, ""},
        {"section never there", "[users]\r\nalice = a\r\n", "[other:/]\r\n", true, false, rows,
         ItemSave::Saved, "[other:/]\r\n\r\n[proj:/]\r\nalice = rw\r\n\r\n"},
        {"no password file, rows ticked", "", authz, true, true, rows, ItemSave::UsersUnknown, ""},
        {"no password file, nothing ticked",
         "",
         authz,
         true,
         true,
         {{"alice", ""}},
         ItemSave::Saved,
         "[groups]\r\nteam = bob\r\n\r\n[proj:/]\r\n@team = r\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        if (!c.passwd.empty()) installation.write("conf/passwd", c.passwd);
        installation.write("conf/authz", c.authz);
        if (c.folder) fs::create_directories(installation.path("backupsys/svnroot/proj"));
        test::MessageRecorder messages;
        const ItemSaveOutcome outcome = saveitemrows("proj", c.rows, c.listed);
        EXPECT_STREQ(resultname(outcome.result), resultname(c.result));
        EXPECT_EQ(installation.read("conf/authz"), c.after.empty() ? c.authz : c.after);
        EXPECT_TRUE(messages.texts().empty());
    }
}

TEST(Saveitemrows, AnUnreadableAccessFileFailsAndSaysWhy) {
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\nalice = a\r\n");
    fs::create_directories(installation.path("conf/authz"));
    fs::create_directories(installation.path("backupsys/svnroot/proj"));
    test::MessageRecorder messages;
    const ItemSaveOutcome outcome = saveitemrows("proj", {{"alice", "r"}}, true);
    EXPECT_STREQ(resultname(outcome.result), "Failed");
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_TRUE(messages.texts().empty());
}

TEST(Saveuserchecked, ChecksTheUserAsThePasswordFileIsAtTheSave) {
    const std::string passwd = "[users]\r\nalice = a\r\nBob = b\r\n";
    const struct {
        const char* what;
        std::string name;
        bool editing;
        UserSave result;
        std::string after;
    } cases[] = {
        {"edited user still there", "alice", true, UserSave::Saved,
         "[users]\r\nalice = new\r\nBob = b\r\n\r\n"},
        {"edited user deleted meanwhile", "carol", true, UserSave::UserGone, ""},
        {"edited user listed in another case", "bob", true, UserSave::Saved,
         "[users]\r\nalice = a\r\nbob = new\r\n\r\n"},
        {"new user", "carol", false, UserSave::Saved,
         "[users]\r\nalice = a\r\nBob = b\r\ncarol = new\r\n\r\n"},
        {"new user that svnserve takes for another", "bob", false, UserSave::NameTaken, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        installation.write("conf/passwd", passwd);
        test::MessageRecorder messages;
        const UserSaveOutcome outcome = saveuserchecked(c.name, "new", c.editing);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(installation.read("conf/passwd"), c.after.empty() ? passwd : c.after);
        EXPECT_TRUE(messages.texts().empty());
    }
}

TEST(Saveuserchecked, AnUnreadablePasswordFileIsSaveusersToReport) {
    test::TempInstallation installation;
    fs::create_directories(installation.path("conf/passwd"));
    test::MessageRecorder messages;
    const UserSaveOutcome outcome = saveuserchecked("alice", "pw", true);
    EXPECT_EQ(outcome.result, UserSave::Failed);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "错误");
}

// Names of letters only, as the program's own names are; all of the same length, so that no
// name is the beginning of another.
std::vector<std::string> lettersnames(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + char('a' + i / 26) + char('a' + i % 26));
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& name : names) list += name + ",";
    return list;
}

// Another copy deletes users and repositories while this one saves the access dialog's rows
// for them: a deletion that has ended is never undone by a later save, whether the locks are
// busy or not.
TEST(Saveitemrows, NoStaleRuleWhileAnotherCopyDeletes) {
    const int Saves = 400;
    const auto users = lettersnames("u", 150);
    const auto items = lettersnames("r", 30);
    test::TempInstallation installation;
    std::string passwd = "[users]\r\n", authz = "[groups]\r\nall = " + users[0] + "\r\n";
    for (const auto& user : users) passwd += user + " = pw\r\n";
    for (const auto& item : items) {
        authz += "[" + item + ":/]\r\n@all = r\r\n";
        fs::create_directories(installation.path("backupsys/svnroot/" + item));
    }
    installation.write("conf/passwd", passwd);
    installation.write("conf/authz", authz);
    const std::string markers = installation.path("markers");
    fs::create_directories(markers);
    const std::string go = installation.path("go");
    RuleTable rows;
    for (const auto& user : users) rows.push_back({user, "rw"});

    test::ChildProcess child({ORVANE_LOCKCHILD, "deletions", installation.root(), joined(users),
                              joined(items), go, markers});
    test::writebytes(go, "go");
    std::set<std::string> stale;  // deleted users and repositories found in the file again
    int saved = 0, gone = 0, deletedbefore = 0;
    for (int k = 0; k < Saves; ++k) {
        const std::string& item = items[static_cast<std::size_t>(k) % items.size()];
        // What had been deleted completely before this save began.
        std::set<std::string> deletedusers;
        for (const auto& user : users)
            if (test::exists(markers + "/user-" + user)) deletedusers.insert(user);
        const bool itemdeleted = test::exists(markers + "/item-" + item);
        deletedbefore += static_cast<int>(deletedusers.size());

        const ItemSaveOutcome outcome = saveitemrows(item, rows, true);
        ASSERT_NE(outcome.result, ItemSave::Failed) << outcome.reason;
        if (outcome.result == ItemSave::Saved) ++saved;
        if (outcome.result == ItemSave::RepositoryGone) ++gone;
        // Only this process adds rules and sections: whatever of the deleted is in the file
        // now, this save wrote.
        const std::string content = installation.read("conf/authz");
        for (const auto& user : deletedusers)
            if (content.find("\n" + user + " = ") != std::string::npos) stale.insert(user);
        if (itemdeleted) {
            EXPECT_EQ(outcome.result, ItemSave::RepositoryGone) << item;
            if (content.find("[" + item + ":/]") != std::string::npos) stale.insert(item);
        }
    }
    EXPECT_EQ(child.wait(120s), std::optional<int>(0));
    EXPECT_EQ(stale, std::set<std::string>());
    // The saves overlapped the deletions: some saves found users and repositories deleted,
    // some still there.
    EXPECT_GT(deletedbefore, 0);
    EXPECT_GT(saved, 0);
    EXPECT_GT(gone, 0);
    std::cout << "saves: " << Saves << ", written: " << saved << ", repository gone: " << gone
              << ", deleted names found again: " << stale.size() << "\n";
}

// The same for the user dialog: an edit of a user whose deletion has ended never adds the user
// back.
TEST(Saveuserchecked, NoDeletedUserBackWhileAnotherCopyDeletes) {
    const int Saves = 400;
    const auto users = lettersnames("u", 150);
    test::TempInstallation installation;
    std::string passwd = "[users]\r\n";
    for (const auto& user : users) passwd += user + " = pw\r\n";
    installation.write("conf/passwd", passwd);
    installation.write("conf/authz", "");
    const std::string markers = installation.path("markers");
    fs::create_directories(markers);
    const std::string go = installation.path("go");
    test::ChildProcess child(
        {ORVANE_LOCKCHILD, "deletions", installation.root(), joined(users), "", go, markers});
    test::writebytes(go, "go");
    std::set<std::string> back;
    int saved = 0, gone = 0;
    for (int k = 0; k < Saves; ++k) {
        // A moment between saves, as between two clicks, in which the other copy gets the lock.
        std::this_thread::sleep_for(3ms);
        const std::string& user = users[static_cast<std::size_t>(k) % users.size()];
        const bool deleted = test::exists(markers + "/user-" + user);
        const UserSaveOutcome outcome = saveuserchecked(user, "new" + std::to_string(k), true);
        ASSERT_NE(outcome.result, UserSave::Failed) << outcome.reason;
        if (outcome.result == UserSave::Saved) ++saved;
        if (outcome.result == UserSave::UserGone) ++gone;
        if (deleted) {
            EXPECT_EQ(outcome.result, UserSave::UserGone) << user;
            if (installation.read("conf/passwd").find("\n" + user + " = ") != std::string::npos)
                back.insert(user);
        }
    }
    EXPECT_EQ(child.wait(120s), std::optional<int>(0));
    EXPECT_EQ(back, std::set<std::string>());
    EXPECT_GT(saved, 0);
    EXPECT_GT(gone, 0);
}

}  // namespace
}  // namespace orvane
