#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/configfile.h"

namespace orvane {

// The password of `name` as svnserve reads it; empty when there is none or the file cannot be
// read.
std::string getpassword(const std::string& name);

// Whether svnserve takes two password-file names for one user: it compares them without
// regard to the case of ASCII letters.
bool sameusername(const std::string& a, const std::string& b);

// Saves (empty deleteflag) or deletes `name`. Shows its own message when it refuses or fails.
bool saveuser(const std::string& name, const std::string& password, const std::string& deleteflag);

// A [users] header, in any case of its letters, as svnserve finds it.
inline bool isusers(const Entry& entry) {
    return entry.kind == Entry::Kind::Section && equalsnocase(entry.name, "users");
}

// Calls `each` with the users of a password file: the options of its [users] sections, in
// file order. Inline, and `each` called directly: a listing calls it for every name.
template <class Each>
void eachuser(std::string_view content, Each&& each) {
    bool inusers = false;
    readentries(content, [&](const Entry& entry) {
        if (entry.kind == Entry::Kind::Section) inusers = isusers(entry);
        if (inusers && entry.kind == Entry::Kind::Option) each(entry);
    });
}

}  // namespace orvane
