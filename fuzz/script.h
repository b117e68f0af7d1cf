#pragma once

#include <string_view>

#include "input.h"

namespace orvane::fuzz {

// Runs the script of `input` on its two files. Each script part names an operation by its
// first byte; the rest of that part is the operation's first argument, and an operation with
// a second argument takes the next part whole:
//
//   u          listusers                  i          listitems
//   pNAME      getpassword(NAME)          gITEM      getitemrules(ITEM)
//   sNAME PW   saveuser(NAME, PW, "")     wITEM TICKS  the access dialog saves ITEM
//   dNAME      saveuser(NAME, "x", "Yes") xITEM      dropitemsection(ITEM)
//                                         rUSER      dropuserrules(USER)
//
// ITEM loses its CR, LF, "]" and ":" bytes, which no caller passes (names.h); g and w run only
// on a name that the removal of a repository accepts or that listitems gives at the time, x
// only on the former. A target runs
// only the operations of `letters`; a first byte that is none of them picks
// letters[byte % size]. Every script ends with a listing of both files. At most MaxOperations
// operations run; later parts are ignored.
constexpr int MaxOperations = 8;
void runscript(const Input& input, std::string_view letters);

}  // namespace orvane::fuzz
