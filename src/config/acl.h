#pragma once

#include <string>

// The access control list of a file, where the system has them; one source file per system.
namespace orvane::detail {

// Gives the open file `to` the access ACL of the file at `from` (which also sets its group
// permission bits to the ACL's mask); nothing when `from` has none. Throws FileError.
void copyacl(const std::string& from, int to);

}  // namespace orvane::detail
