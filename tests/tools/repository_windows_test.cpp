// Creating and removing repositories on Windows through their real command lines: a stand-in
// svnadmin.exe below an AppPath with a space, and cmd.exe's rd.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <functional>
#include <string>
#include <vector>

#include "config/installation.h"
#include "config/messages.h"
#include "support/testsupport.h"
#include "tools/repository.h"

namespace orvane {
namespace {

const std::string templatetext =
    "[general]\nanon-access = none\r\nauth-access = write\r\n\r\nrealm = Orvane";

struct Installation : test::TempInstallation {
    explicit Installation(bool withtool = true) {
        AppPath = root() + "\\Svn Server";
        setpaths();
        for (const char* folder : {"", "\\conf", "\\backupsys", "\\backupsys\\svn",
                                   "\\backupsys\\svn\\bin", "\\backupsys\\svnroot"})
            EXPECT_TRUE(CreateDirectoryA((AppPath + folder).c_str(), nullptr)) << folder;
        if (withtool) {
            const std::string tool = AppPath + "\\backupsys\\svn\\bin\\svnadmin.exe";
            EXPECT_TRUE(CopyFileA(ORVANE_SVNADMIN_STANDIN, tool.c_str(), TRUE));
        }
        test::writebytes(AuthzPath, "[old:/]\r\nalice = rw\r\n");
        test::writebytes(AppPath + "\\conf\\svnserve.conf", templatetext);
    }
    std::string repository(const std::string& name) const {
        return AppPath + "\\backupsys\\svnroot\\" + name;
    }
};

struct Recorder : test::MessageRecorder {
    int refreshes = 0;
    std::function<bool()> readnode() {
        return [this] {
            ++refreshes;
            return true;
        };
    }
};

TEST(WindowsRepository, CreateThenDelete) {
    Installation installation;
    Recorder recorder;

    ASSERT_TRUE(createitem("demo", recorder.readnode()));
    EXPECT_TRUE(test::exists(installation.repository("demo") + "\\format"));
    EXPECT_EQ(test::readbytes(installation.repository("demo") + "\\conf\\svnserve.conf"),
              "[general]\r\nanon-access = none\r\nauth-access = write\r\n\r\nrealm = Orvane\r\n");
    EXPECT_EQ(test::readbytes(AuthzPath), "[old:/]\r\nalice = rw\r\n[demo:/]\r\n");
    EXPECT_EQ(recorder.refreshes, 1);

    // A folder that exists is named: nothing else changes.
    EXPECT_FALSE(createitem("demo", recorder.readnode()));
    EXPECT_EQ(test::readbytes(AuthzPath), "[old:/]\r\nalice = rw\r\n[demo:/]\r\n");

    deleteitem("demo", recorder.readnode());
    EXPECT_FALSE(test::exists(installation.repository("demo")));
    EXPECT_EQ(test::readbytes(AuthzPath), "[old:/]\r\nalice = rw\r\n\r\n");
    EXPECT_EQ(recorder.refreshes, 2);
    EXPECT_EQ(recorder.texts(),
              (std::vector<std::string>{
                  "创建库成功！",
                  "创建库失败！\r\n这个库的文件夹已经存在：\r\n" + installation.repository("demo"),
                  "库已经被移除！"}));
    // Nothing stays in the staging folder.
    EXPECT_FALSE(test::exists(AppPath + "\\backupsys\\staging"));
}

TEST(WindowsRepository, MissingToolIsFailedCreation) {
    Installation installation(false);
    Recorder recorder;
    EXPECT_FALSE(createitem("demo", recorder.readnode()));
    EXPECT_FALSE(test::exists(installation.repository("demo")));
    EXPECT_EQ(test::readbytes(AuthzPath), "[old:/]\r\nalice = rw\r\n");
    // Why: the tool could not be started, in the system's words.
    ASSERT_EQ(recorder.texts().size(), 1u);
    const std::string start = "创建库失败！\r\n无法启动 svnadmin：\r\n";
    EXPECT_EQ(recorder.texts()[0].rfind(start, 0), 0u) << recorder.texts()[0];
    EXPECT_GT(recorder.texts()[0].size(), start.size());
    EXPECT_EQ(recorder.refreshes, 0);
}

// Without the template the new repository would keep svnadmin's settings, which let anyone
// read: it is removed again and the access file stays as it was.
TEST(WindowsRepository, MissingTemplateUndoesCreation) {
    Installation installation;
    Recorder recorder;
    ASSERT_TRUE(DeleteFileA((AppPath + "\\conf\\svnserve.conf").c_str()));
    EXPECT_FALSE(createitem("demo", recorder.readnode()));
    EXPECT_FALSE(test::exists(installation.repository("demo")));
    EXPECT_EQ(test::readbytes(AuthzPath), "[old:/]\r\nalice = rw\r\n");
    // The failure, then the template's path and the system's reason.
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"创建库失败！\r\n无法复制配置模板：\r\n" +
                                                         AppPath + "\\conf\\svnserve.conf: " +
                                                         std::string(std::strerror(ENOENT))});
    EXPECT_FALSE(test::exists(AppPath + "\\backupsys\\staging"));
    EXPECT_EQ(recorder.refreshes, 0);
}

// svnadmin's own error output is the reason, and the creation leaves nothing.
TEST(WindowsRepository, FailingSvnadminGivesItsOwnReason) {
    Installation installation;
    Recorder recorder;
    ASSERT_TRUE(SetEnvironmentVariableA("ORVANE_STANDIN_FAIL", "disk full"));
    const bool created = createitem("demo", recorder.readnode());
    SetEnvironmentVariableA("ORVANE_STANDIN_FAIL", nullptr);
    EXPECT_FALSE(created);
    EXPECT_EQ(recorder.texts(),
              std::vector<std::string>{
                  "创建库失败！\r\nsvnadmin 报告：\r\nsvnadmin: E000112: disk full"});
    EXPECT_FALSE(test::exists(installation.repository("demo")));
    EXPECT_FALSE(test::exists(AppPath + "\\backupsys\\staging"));
    EXPECT_EQ(test::readbytes(AuthzPath), "[old:/]\r\nalice = rw\r\n");
}

}  // namespace
}  // namespace orvane
