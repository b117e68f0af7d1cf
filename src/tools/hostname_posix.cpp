#include <unistd.h>

#include <climits>
#include <cstring>

#include "tools/hostname.h"

namespace orvane {

std::string hostname() {
#ifdef HOST_NAME_MAX
    char name[HOST_NAME_MAX + 1] = {};
#else
    char name[256] = {};
#endif
    // A name cut at the buffer's end need not end in a NUL.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return std::string(name, strnlen(name, sizeof name - 1));
}

}  // namespace orvane
