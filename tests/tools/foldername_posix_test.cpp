// POSIX systems name files byte for byte: names Windows would take for another folder are
// folders of their own here, and none is refused.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "support/testsupport.h"
#include "tools/foldername.h"

namespace orvane {
namespace {

TEST(PosixFolderName, EveryNameIsItsOwnFolder) {
    test::TempInstallation installation;
    const std::string parent = installation.path("backupsys/svnroot");
    for (const char* folder : {"Keep", "Keep.", "keep", "NUL"})
        ASSERT_EQ(mkdir((parent + "/" + folder).c_str(), 0755), 0) << folder;
    for (const char* name : {"Keep", "Keep.", "keep", "KEEP", "Keep ", "NUL", "CON", "COM1"}) {
        SCOPED_TRACE(name);
        const FolderNameCheck check = checkfoldername(parent, name);
        EXPECT_EQ(check.fault, FolderNameFault::None);
        EXPECT_EQ(foldernamereason(check), "");
    }
}

}  // namespace
}  // namespace orvane
