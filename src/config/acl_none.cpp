#include "config/acl.h"

namespace orvane::detail {

// No POSIX ACLs here: the permission bits are all there is to keep.
void copyacl(const std::string&, int) {}

}  // namespace orvane::detail
