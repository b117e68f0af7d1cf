// Which listed names Windows takes for a folder of another name, read from the real directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/testsupport.h"
#include "tools/foldername.h"

namespace orvane {
namespace {

// The folders are really created because the check must find out how a name is spelled on disk:
// "kEEP" reaches the folder Keep, and the spelling found there is what the check reports.
TEST(WindowsFolderName, NamesThatWouldNameAnotherFolder) {
    test::TempInstallation installation;
    const std::string parent = installation.root() + "\\svnroot";
    ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((parent + "\\Keep").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((parent + "\\lower").c_str(), nullptr));
    // ondisk is filled for OtherCase alone. A trailing dot or space is a fault even where no
    // folder exists, as with "Missing.", since Windows drops such endings and would open
    // "Missing". A device name stays reserved with an extension, as in "NUL.txt", and in either
    // case, as in "prn".
    const struct {
        const char* name;
        FolderNameFault fault;
        const char* ondisk;
    } cases[] = {
        {"Keep", FolderNameFault::None, ""},
        {"lower", FolderNameFault::None, ""},
        {"Missing", FolderNameFault::None, ""},
        {"Keep.", FolderNameFault::TrailingDotOrSpace, ""},
        {"Keep ", FolderNameFault::TrailingDotOrSpace, ""},
        {"Keep. .", FolderNameFault::TrailingDotOrSpace, ""},
        {"Missing.", FolderNameFault::TrailingDotOrSpace, ""},
        {"keep", FolderNameFault::OtherCase, "Keep"},
        {"kEEP", FolderNameFault::OtherCase, "Keep"},
        {"LOWER", FolderNameFault::OtherCase, "lower"},
        {"CON", FolderNameFault::ReservedName, ""},
        {"prn", FolderNameFault::ReservedName, ""},
        {"Aux", FolderNameFault::ReservedName, ""},
        {"NUL", FolderNameFault::ReservedName, ""},
        {"COM0", FolderNameFault::ReservedName, ""},
        {"com9", FolderNameFault::ReservedName, ""},
        {"LPT1", FolderNameFault::ReservedName, ""},
        {"NUL.txt", FolderNameFault::ReservedName, ""},
        {"CON .x", FolderNameFault::ReservedName, ""},
        // Names that merely begin like a device are ordinary names.
        {"CONSOLE", FolderNameFault::None, ""},
        {"COM", FolderNameFault::None, ""},
        {"COM10", FolderNameFault::None, ""},
        {"LPTX", FolderNameFault::None, ""},
        {"NULL", FolderNameFault::None, ""},
    };
    // The cases share one parent folder and the loop creates nothing, so their order does not
    // matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderNameCheck check = checkfoldername(parent, c.name);
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.ondisk, c.ondisk);
        // A reason must be given exactly when there is a fault: an empty text for a refused name
        // would leave the user without an explanation, and a text for a good name would be wrong.
        EXPECT_EQ(foldernamereason(check).empty(), c.fault == FolderNameFault::None);
    }
}

}  // namespace
}  // namespace orvane
