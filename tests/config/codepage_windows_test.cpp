// Files and paths in the ANSI code page of a Chinese Windows (936, GBK). The test runs with
// LC_ALL=zh_CN.UTF-8, from which Wine takes that code page; it fails when it did not.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/authz.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

class ChineseCodePage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 936u)
            << "not the Chinese ANSI code page; is LC_ALL=zh_CN.UTF-8 set for this test?";
        // Wine can name files with Chinese characters only when the locale really exists.
        const fs::path probe = fs::temp_directory_path() / L"orvane-\u4e2d\u6587-probe";
        std::error_code error;
        fs::create_directory(probe, error);
        ASSERT_FALSE(error) << "cannot create a folder with a Chinese name: " << error.message()
                            << "; under Wine the zh_CN.UTF-8 locale must exist (LOCPATH)";
        fs::remove(probe, error);
    }
};

// GBK text of the comment lines, trail bytes 0x5C ("\") and 0x5B ("[") included.
const std::string GbkComment =
    "# \xd3\xc3\xbb\xa7\xc3\xfb\xba\xcd\xc3\xdc\xc2\xeb";  // # 用户名和密码

TEST_F(ChineseCodePage, SaveUserKeepsChineseLinesByteForByte) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    const std::string supplied = test::fixture("passwd-gbk");
    ASSERT_NE(supplied.find('\\'), std::string::npos);
    installation.write("conf/passwd", supplied);
    installation.write("conf/authz", "");

    ASSERT_TRUE(saveuser("bob", "pw1", ""));
    EXPECT_EQ(installation.read("conf/passwd"), supplied + "bob = pw1\r\n\r\n");
    ASSERT_TRUE(saveuser("alice", "changed", ""));
    std::string expected = supplied;
    expected.replace(expected.find("alice = secret"), 14, "alice = changed");
    EXPECT_EQ(installation.read("conf/passwd"), expected + "bob = pw1\r\n\r\n");
    // The Chinese name is a user too: svnserve reads every option of [users].
    EXPECT_EQ(listusers(), (std::vector<std::string>{"\xB9\xDC\xC0\xED\xD4\xB1", "alice", "bob"}));
    EXPECT_EQ(getpassword("alice"), "changed");
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(ChineseCodePage, DeleteUserKeepsChineseLinesOfBothFiles) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    const std::string supplied = test::fixture("passwd-gbk");
    installation.write("conf/passwd", supplied + "bob = pw\r\n");
    const std::string authz =
        GbkComment + "\r\n[demo:/]\r\n" + GbkComment + "\r\nbob = rw\r\nalice = r\r\n";
    installation.write("conf/authz", authz);

    ASSERT_TRUE(saveuser("bob", "pw", "Yes"));
    EXPECT_EQ(installation.read("conf/passwd"), supplied + "\r\n");
    EXPECT_EQ(installation.read("conf/authz"),
              GbkComment + "\r\n[demo:/]\r\n" + GbkComment + "\r\nalice = r\r\n\r\n");
}

// AppPath is in the ANSI code page as well: an installation below a folder with a Chinese
// name and a space is found, read and replaced under its real name.
TEST_F(ChineseCodePage, InstallationBelowChineseFolderName) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    const fs::path folder =
        fs::path(installation.root()) / L"\u670d\u52a1\u5668 \u914d\u7f6e";  // 服务器 配置
    fs::create_directories(folder / "conf");
    {
        std::ofstream(folder / "conf" / "passwd", std::ios::binary) << "[users]\r\n"
                                                                    << GbkComment << "\r\n";
        std::ofstream(folder / "conf" / "authz", std::ios::binary) << "";
    }
    AppPath = installation.root() +
              "\\\xb7\xfe\xce\xf1\xc6\xf7 \xc5\xe4\xd6\xc3";  // the same name in GBK
    setpaths();

    ASSERT_TRUE(saveuser("carol", "pw", ""));
    std::ifstream in(folder / "conf" / "passwd", std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "[users]\r\n" + GbkComment + "\r\ncarol = pw\r\n\r\n");
    EXPECT_EQ(listusers(), std::vector<std::string>{"carol"});
    EXPECT_TRUE(recorder.messages.empty());
}

}  // namespace
}  // namespace orvane
