// The crash-safe replace on Windows: MoveFileExW over the old file, backslash paths, and the
// system's description of every failure, with the old file kept and no temporary file left.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/filesystem.h"
#include "config/installation.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// what() is the system's text followed by the error code; gives the code.
unsigned long errorcode(const FileError& error) {
    std::smatch match;
    const std::string text = error.what();
    if (!std::regex_search(text, match, std::regex(R"(^.+ \(error ([0-9]+)\)$)"))) {
        ADD_FAILURE() << "no system description: " << text;
        return 0;
    }
    return std::stoul(match[1]);
}

TEST(WindowsPaths, AppPathPartsUseBackslashes) {
    test::TempInstallation installation;
    EXPECT_EQ(PathSeparator, '\\');
    EXPECT_EQ(AuthzPath, AppPath + "\\conf\\authz");
    EXPECT_EQ(PasswdPath, AppPath + "\\conf\\passwd");
    EXPECT_EQ(apppath("/backupsys/svnroot/demo/conf/svnserve.conf"),
              AppPath + "\\backupsys\\svnroot\\demo\\conf\\svnserve.conf");
    EXPECT_EQ(AppPath.find('/'), std::string::npos) << AppPath;
}

TEST(WindowsReplace, ReplacesAndLeavesOnlyTheFile) {
    test::TempInstallation installation;
    installation.write("conf/authz", "old\r\n");
    rewrite(AuthzPath, "[demo:/]\r\n");
    EXPECT_EQ(installation.read("conf/authz"), "[demo:/]\r\n\r\n");
    append(AuthzPath, "[more:/]");
    EXPECT_EQ(installation.read("conf/authz"), "[demo:/]\r\n\r\n[more:/]\r\n");
    rewrite(PasswdPath, "[users]\r\n");
    EXPECT_EQ(entries(installation.path("conf")),
              (std::vector<std::string>{"authz", "authz.lock", "passwd", "passwd.lock"}));
}

// A failure at any step before the move removes the temporary file and keeps the old one.
TEST(WindowsReplace, FailureAtEachStepKeepsOldFile) {
    for (const char* failing : {"created", "written", "synced"}) {
        SCOPED_TRACE(failing);
        test::TempInstallation installation;
        installation.write("conf/passwd", "[users]\r\nalice = old\r\n");
        static const char* step;
        step = failing;
        detail::replacehook = [](const char* now) {
            if (std::string(now) == step) throw FileError("simulated");
        };
        EXPECT_THROW(rewrite(PasswdPath, "[users]\r\nalice = new\r\n"), FileError);
        detail::replacehook = nullptr;
        EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\nalice = old\r\n");
        EXPECT_EQ(entries(installation.path("conf")),
                  (std::vector<std::string>{"passwd", "passwd.lock"}));
    }
}

// Moves that the system refuses: the file is open elsewhere without delete sharing (a reader
// such as svnserve), or it is read-only. The old bytes stay, the sibling goes, and the error
// is the system's own.
TEST(WindowsReplace, RefusedMoveKeepsOldFileWithSystemError) {
    test::TempInstallation installation;
    installation.write("conf/authz", "[keep:/]\r\n");
    const std::string path = installation.path("conf/authz");
    {
        const HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
        try {
            rewrite(AuthzPath, "[lost:/]\r\n");
            ADD_FAILURE() << "replaced a file held open without delete sharing";
        } catch (const FileError& error) {
            const auto code = errorcode(error);
            EXPECT_TRUE(code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED)
                << error.what();
        }
        CloseHandle(reader);
    }
    EXPECT_EQ(installation.read("conf/authz"), "[keep:/]\r\n");
    EXPECT_EQ(entries(installation.path("conf")),
              (std::vector<std::string>{"authz", "authz.lock"}));

    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        append(AuthzPath, "[lost:/]");
        ADD_FAILURE() << "replaced a read-only file";
    } catch (const FileError& error) {
        EXPECT_EQ(errorcode(error), static_cast<unsigned long>(ERROR_ACCESS_DENIED))
            << error.what();
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(installation.read("conf/authz"), "[keep:/]\r\n");
    EXPECT_EQ(entries(installation.path("conf")),
              (std::vector<std::string>{"authz", "authz.lock"}));
}

// The file's access list, protected from inheritance, and its group, as text.
std::string securityof(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT,
                              GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return "(unreadable)";
    char* text = nullptr;
    std::string result = "(no text)";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor, SDDL_REVISION_1, GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
            &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return result;
}

// What an administrator set on the file stays: an access list of its own (here: full control
// for the owner, read for the local Users group, nothing inherited), its group and its hidden
// attribute.
TEST(WindowsReplace, AccessListAndAttributesKept) {
    test::TempInstallation installation;
    installation.write("conf/passwd", "[users]\r\n");
    const std::string path = installation.path("conf/passwd");
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
        "D:P(A;;FA;;;OW)(A;;FR;;;BU)", SDDL_REVISION_1, &wanted, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted));
    std::string name = path;
    ASSERT_EQ(SetNamedSecurityInfoA(name.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(wanted);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    const std::string before = securityof(path);
    // Wine keeps no access list of a file's own (it shows one made from the Unix mode): there
    // the descriptor is only compared as it is shown.
    const bool ownlist = before.find(";BU)") != std::string::npos;
    std::cout << "access list " << (ownlist ? "of its own: " : "as the system shows it: ") << before
              << '\n';

    append(path, "alice = a");
    EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\nalice = a\r\n");
    EXPECT_EQ(securityof(path), before);
    EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsReplace, MissingFolderIsPathNotFound) {
    test::TempInstallation installation;
    try {
        rewrite(installation.path("no/such/folder/file"), "x");
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const FileError& error) {
        EXPECT_EQ(errorcode(error), static_cast<unsigned long>(ERROR_PATH_NOT_FOUND))
            << error.what();
    }
    EXPECT_FALSE(test::exists(installation.path("no")));
}

}  // namespace
}  // namespace orvane
