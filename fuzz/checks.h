#pragma once

#include <string>

namespace orvane::fuzz {

// Each runs one routine of the core on the current files and checks what Orvane itself then
// reads from them; a broken invariant fails the input. Every routine that reports failure
// (false) must leave both files as they were; a reading routine never changes them.

// Password file (userchecks.cpp).
void checklistusers();
void checkgetpassword(const std::string& name);
void checksaveuser(const std::string& name, const std::string& password);
void checkdeleteuser(const std::string& name);

// Access file (itemchecks.cpp).
void checklistitems();
void checkgetitemrules(const std::string& item);
// As the access rules dialog saves: one row per listed user name, ticked by the bytes of
// `ticks` in turn (value % 3: 0 no rule, 1 "r", 2 "rw"; no byte left: no rule).
void checksaveitemsection(const std::string& item, const std::string& ticks);
void checkdropitemsection(const std::string& item);
void checkdropuserrules(const std::string& user);

}  // namespace orvane::fuzz
