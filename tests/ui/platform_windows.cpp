#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform.h"

namespace orvane::uitest {

void providetools(const test::TempInstallation& installation) {
    const std::string bin = installation.path("/backupsys/svn/bin");
    CreateDirectoryA(installation.path("/backupsys/svn").c_str(), nullptr);
    CreateDirectoryA(bin.c_str(), nullptr);
    CopyFileA(ORVANE_SVNADMIN_STANDIN, (bin + "\\svnadmin.exe").c_str(), FALSE);
}

// Windows opens no folder as a file and says that access is denied.
QString folderasfileerror() {
    return QString::fromLocal8Bit(std::strerror(EACCES));
}

}  // namespace orvane::uitest
