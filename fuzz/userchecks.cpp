#include "calls.h"
#include "checks.h"
#include "config/authz.h"
#include "config/edit.h"
#include "config/installation.h"
#include "failure.h"
#include "files.h"
#include "names.h"
#include "sandbox.h"

namespace orvane::fuzz {

namespace {

// The main window's placeholder password for a deletion: saveuser wants a non-empty one.
const char* const DeletePlaceholder = "x";

// What a call about `name` must leave alone: every other user's password and listing.
struct Others {
    std::optional<std::vector<std::string>> listed;              // sorted, without `name`
    std::vector<std::pair<std::string, std::string>> passwords;  // a sample of them
};

Others othersof(const std::string& name, const std::optional<std::vector<std::string>>& users,
                const Files& files) {
    Others others;
    if (!users) return others;
    const auto isname = [&](const std::string& user) { return equalnocase(user, name); };
    others.listed = sortedwithout(*users, isname);
    // svnserve puts a user's password in for "%(name)s": that other password may follow then.
    if (files.passwd.find("%(") != std::string::npos) return others;
    for (const auto& user : othernames(*users, [&](const std::string& u) { return !isname(u); }))
        others.passwords.emplace_back(user, callgetpassword(user));
    return others;
}

void othersunchanged(const char* routine, const std::string& name, const Others& before,
                     const std::optional<std::vector<std::string>>& users) {
    if (users && before.listed && sortedwithout(*users, [&](const std::string& u) {
                                      return equalnocase(u, name);
                                  }) != *before.listed)
        fail(std::string(routine) + " about " + quoted(name) +
             " changed the listing of other users");
    for (const auto& [user, password] : before.passwords)
        if (callgetpassword(user) != password)
            fail(std::string(routine) + " about " + quoted(name) + " changed the password of " +
                 quoted(user));
}

}  // namespace

void checklistusers() {
    const Files before = readfiles();
    calllistusers();
    unchangedby("listusers", before);
}

void checkgetpassword(const std::string& name) {
    const Files before = readfiles();
    callgetpassword(name);
    unchangedby("getpassword", before);
}

void checksaveuser(const std::string& rawname, const std::string& rawpassword) {
    const std::string name = spacetrimmed(rawname), password = spacetrimmed(rawpassword);
    const Files before = readfiles();
    const Others others = othersof(name, calllistusers(), before);
    const bool saved = callsaveuser(rawname, rawpassword, "");
    unchangedonfailure(saved, "saveuser", before);
    if (!saved) return;

    if (readfiles().authz != before.authz) fail("saving a user changed the access file");
    const std::string readback = callgetpassword(name);
    if (readback != password)
        fail("after saving " + quoted(name) + " with " + quoted(password) + ", getpassword gives " +
             quoted(readback));
    const auto users = calllistusers();
    if (users &&
        !contains(*users, [&](const std::string& user) { return equalnocase(user, name); }))
        fail("after saving " + quoted(name) + ", listusers does not list it");
    othersunchanged("saving", name, others, users);
}

// The access file `authz` as the removal of the user's access makes it; itself when that
// removal fails.
std::string withoutaccess(const std::string& authz, const std::string& name) {
    const std::string now = readfiles().authz;
    putfile(AuthzPath, authz);
    try {
        removeuserrules(name);
    } catch (const FileError&) {
    } catch (const RefusedEdit&) {
    }
    const std::string result = readfiles().authz;
    putfile(AuthzPath, now);
    return result;
}

void checkdeleteuser(const std::string& rawname) {
    const std::string name = spacetrimmed(rawname);
    const Files before = readfiles();
    const Others others = othersof(name, calllistusers(), before);
    const bool deleted = callsaveuser(rawname, DeletePlaceholder, "Yes");
    if (!deleted) {
        // The access goes before the name: a deletion that fails on the password file leaves
        // the user listed, and the access file without the user's access.
        const Files after = readfiles();
        if (after.passwd != before.passwd)
            fail("saveuser in delete mode returned false but changed the password file");
        if (after.authz != before.authz && after.authz != withoutaccess(before.authz, name))
            fail(
                "saveuser in delete mode returned false and changed the access file otherwise "
                "than by removing the user's access");
        return;
    }

    const auto users = calllistusers();
    if (users && contains(*users, [&](const std::string& user) { return equalnocase(user, name); }))
        fail("after deleting " + quoted(name) + ", listusers still lists it");
    const std::string readback = callgetpassword(name);
    if (!readback.empty())
        fail("after deleting " + quoted(name) + ", getpassword still gives " + quoted(readback));
    othersunchanged("deleting", name, others, users);
}

}  // namespace orvane::fuzz
