// Command lines are bytes in the ANSI code page, like every path of the program: a program
// below a folder with a Chinese name runs under code page 936 (GBK).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/testsupport.h"
#include "tools/runner.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

TEST(RunHiddenCodePage, ProgramBelowChineseFolderName) {
    ASSERT_EQ(GetACP(), 936u)
        << "not the Chinese ANSI code page; is LC_ALL=zh_CN.UTF-8 set for this test?";
    test::TempInstallation installation;
    const fs::path folder =
        fs::path(installation.root()) / L"\u670d\u52a1\u5668 \u5de5\u5177";  // 服务器 工具
    std::error_code error;
    fs::create_directory(folder, error);
    ASSERT_FALSE(error) << error.message()
                        << "; under Wine the zh_CN.UTF-8 locale must exist (LOCPATH)";
    wchar_t system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\cmd.exe").c_str(),
                          (folder / L"cmd.exe").c_str(), TRUE));

    const std::string gbkfolder =
        installation.root() + "\\\xb7\xfe\xce\xf1\xc6\xf7 \xb9\xa4\xbe\xdf";  // GBK
    EXPECT_EQ(runhidden({"\"" + gbkfolder + "\\cmd.exe\" /c exit 5", {}}), 5);
    // The name in UTF-8 instead is, read in code page 936, the name of no program.
    EXPECT_THROW(runhidden({"\"" + installation.root() +
                                "\\\xe6\x9c\x8d\xe5\x8a\xa1\xe5\x99\xa8 "
                                "\xe5\xb7\xa5\xe5\x85\xb7\\cmd.exe\" /c exit 5",
                            {}}),
                 StartFailure);
}

}  // namespace
}  // namespace orvane
