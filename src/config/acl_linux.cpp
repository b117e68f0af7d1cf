#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "config/acl.h"
#include "config/fileerror.h"

namespace orvane::detail {

// The ACL as the kernel stores it: copied byte for byte, its mask and named entries included.
void copyacl(const std::string& from, int to) {
    static const char Name[] = "system.posix_acl_access";
    std::string value(256, '\0');
    for (;;) {
        const ssize_t size = getxattr(from.c_str(), Name, value.data(), value.size());
        if (size >= 0) {
            value.resize(static_cast<std::size_t>(size));
            break;
        }
        // No ACL beyond the permission bits, or a file system without ACLs.
        if (errno == ENODATA || errno == ENOTSUP) return;
        if (errno != ERANGE) throw FileError(std::strerror(errno));
        const ssize_t needed = getxattr(from.c_str(), Name, nullptr, 0);
        if (needed < 0) throw FileError(std::strerror(errno));
        value.resize(static_cast<std::size_t>(needed) + 1);
    }
    if (fsetxattr(to, Name, value.data(), value.size(), 0) != 0)
        throw FileError(std::strerror(errno));
}

}  // namespace orvane::detail
