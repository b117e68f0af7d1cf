#pragma once

#include "support/testsupport.h"

// What the window tests expect of the platform they run on, one binding per platform.
namespace orvane::uitest {

// Puts the tools that the windows run where this platform's program looks for them: on POSIX
// Debian's svnadmin is found on PATH; on Windows, which has no Subversion here, a stand-in
// svnadmin.exe goes into the installation's backupsys/svn/bin.
void providetools(const test::TempInstallation& installation);

}  // namespace orvane::uitest
