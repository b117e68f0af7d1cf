#pragma once

#include <string>

#include "config/authz.h"

namespace orvane {

// The dialogs' saves, with the checks that keep a save from bringing back what another copy of
// the program deleted while the dialog was open. Each check is decided under the locks of the
// save itself, so nothing can be deleted between the check and the write. Both take the
// password file's lock before the access file's, as every operation on both files does.
// They show no message: the windows say what the outcome means.

enum class ItemSave {
    Saved,
    RepositoryGone,  // nothing written: the repository was deleted meanwhile
    UsersUnknown,    // nothing written: rows are ticked and the password file cannot be read
    Failed,          // not written; `reason` holds the system's text when there is one
};
struct ItemSaveOutcome {
    ItemSave result;
    std::string reason{};
};

// Replaces the rules of `item`'s root section by `rows` (name and "r" or "rw"; rows with an
// empty access give no line), keeping what saveitemsection keeps. A row whose name is no longer
// a user of the password file gives no line. The repository counts as deleted when its folder
// is gone, or when `listed` (its section was there when the dialog opened) and the section
// is gone.
ItemSaveOutcome saveitemrows(const std::string& item, const RuleTable& rows, bool listed);

enum class UserSave {
    Saved,
    UserGone,   // nothing written: the edited user was deleted meanwhile
    NameTaken,  // nothing written: a new user's name is an existing user's, to svnserve
    Failed,     // saveuser refused or failed and said why; or the lock was not had: `reason`
};
struct UserSaveOutcome {
    UserSave result;
    std::string reason{};
};

// Saves `name` with `password` through saveuser. When `editing`, the user must still be
// listed; when adding, it must not be. Names are compared as svnserve compares them, without
// regard to case. A password file that cannot be read decides neither: saveuser then reports
// it.
UserSaveOutcome saveuserchecked(const std::string& name, const std::string& password, bool editing);

}  // namespace orvane
