#include <windows.h>

#include "platform.h"

namespace orvane::uitest {

void providetools(const test::TempInstallation& installation) {
    const std::string bin = installation.path("backupsys/svn/bin");
    // CreateDirectoryA makes just the last level, so svn precedes bin.
    CreateDirectoryA(installation.path("backupsys/svn").c_str(), nullptr);
    CreateDirectoryA(bin.c_str(), nullptr);
    CopyFileA(ORVANE_SVNADMIN_STANDIN, (bin + "\\svnadmin.exe").c_str(), FALSE);
}

}  // namespace orvane::uitest
