/*
 * Writes a dialog's result only after comparing it with what the files hold at that moment. Each
 * save takes its locks first, reads the current lists, decides, and then hands the write to
 * saveitemsection or saveuser while the locks are still held. Expected refusals and caught
 * FileErrors come back as an outcome value, with the error's text where one is passed on.
 */
#include "config/guardedsave.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "config/authzsections.h"
#include "config/filelock.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"

namespace orvane {

ItemSaveOutcome saveitemrows(const std::string& item, const RuleTable& rows, bool listed) {
    try {
        FileLock users(PasswdPath);
        FileLock rules(AuthzPath);
        // With an error_code, is_directory returns false instead of throwing filesystem_error,
        // which the FileError handler below would not catch; a folder that cannot be examined
        // therefore counts as gone.
        std::error_code ignored;
        if (!std::filesystem::is_directory(apppath("/backupsys/svnroot/" + item), ignored))
            return {ItemSave::RepositoryGone};
        if (listed) {
            std::vector<std::string> items;
            try {
                items = listitems();
            } catch (const FileError& error) {
                return {ItemSave::Failed, error.what()};
            }
            if (std::find(items.begin(), items.end(), item) == items.end())
                return {ItemSave::RepositoryGone};
        }
        // With no row ticked the password file is not read, so an unreadable one does not stop all
        // access from being removed.
        const bool ticked = std::any_of(rows.begin(), rows.end(),
                                        [](const Rule& row) { return !row.access.empty(); });
        std::unordered_set<std::string> current;
        if (ticked) {
            try {
                const std::vector<std::string> users = listusers();
                current.insert(users.begin(), users.end());
            } catch (const FileError&) {
                return {ItemSave::UsersUnknown};
            }
        }
        // Rows alice "rw", bob "" and carol "r", with carol no longer listed, leave only "alice =
        // rw" under the header.
        std::string section = "[" + rootsectionof(item) + "]\r\n";
        for (const Rule& row : rows) {
            if (row.access.empty() || current.count(row.name) == 0) continue;
            section += row.name + " = " + row.access + "\r\n";
        }
        // Taken again inside: a lock this process holds already only counts.
        if (!saveitemsection(item, section)) return {ItemSave::Failed};
        return {ItemSave::Saved};
    } catch (const FileError& error) {
        return {ItemSave::Failed, error.what()};  // a lock not had
    }
}

UserSaveOutcome saveuserchecked(const std::string& name, const std::string& password,
                                bool editing) {
    try {
        FileLock users(PasswdPath);
        std::vector<std::string> listed;
        bool known = true;
        try {
            listed = listusers();
        } catch (const FileError&) {
            // An unreadable list skips both checks below, since an empty one would wrongly report
            // an edited user as gone.
            known = false;
        }
        // svnserve takes names that differ only in case for one user: the edited user is there
        // while any of them is, and adding one would take over that user's account.
        const bool there =
            known && std::any_of(listed.begin(), listed.end(), [&name](const std::string& user) {
                return sameusername(user, name);
            });
        if (known && editing && !there) return {UserSave::UserGone};
        if (known && !editing && there) return {UserSave::NameTaken};
        if (!saveuser(name, password, "")) return {UserSave::Failed};
        return {UserSave::Saved};
    } catch (const FileError& error) {
        return {UserSave::Failed, error.what()};
    }
}

}  // namespace orvane
