#include <windows.h>

#include "config/win32text.h"
#include "tools/hostname.h"

namespace orvane {

std::string hostname() {
    // The DNS host name, which clients resolve, not the NetBIOS name.
    DWORD size = 0;
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    if (size == 0) return "localhost";
    std::wstring wide(size, L'\0');
    if (!GetComputerNameExW(ComputerNameDnsHostname, wide.data(), &size) || size == 0)
        return "localhost";
    wide.resize(size);
    std::string name;
    if (!detail::toacp(wide, name) || name.empty()) return "localhost";
    return name;
}

}  // namespace orvane
