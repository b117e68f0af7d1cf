// A creation killed at random moments on Windows, through its real command line with the
// stand-in svnadmin.exe and cmd.exe's rd below an AppPath with a space: no folder below the
// repository root ever lacks the template's settings, and the next creation of the name
// succeeds.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "config/installation.h"
#include "support/childprocess.h"
#include "support/testsupport.h"
#include "tools/creationkill.h"
#include "tools/repository.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// The lines already end in CR LF, so the copy in a repository can be compared with this text byte
// for byte.
const std::string templatetext = "[general]\r\nanon-access = none\r\nauth-access = write\r\n";

// The base class first makes a temporary folder and points AppPath at it; this constructor then
// moves AppPath one level down, into a folder with a space in its name. The base destructor still
// removes everything, as that folder lies below root().
struct Installation : test::TempInstallation {
    Installation() {
        AppPath = root() + "\\Svn Server";
        setpaths();
        // CreateDirectoryA makes a single level, so parents come before children; the empty entry
        // makes the AppPath folder itself.
        for (const char* folder : {"", "\\conf", "\\backupsys", "\\backupsys\\svn",
                                   "\\backupsys\\svn\\bin", "\\backupsys\\svnroot"})
            EXPECT_TRUE(CreateDirectoryA((AppPath + folder).c_str(), nullptr)) << folder;
        const std::string tool = AppPath + "\\backupsys\\svn\\bin\\svnadmin.exe";
        EXPECT_TRUE(CopyFileA(ORVANE_SVNADMIN_STANDIN, tool.c_str(), TRUE));
        // AuthzPath is usable here only because setpaths() ran above. The existing section gives
        // creations an access file that is not empty.
        test::writebytes(AuthzPath, "[old:/]\r\n");
        test::writebytes(AppPath + "\\conf\\svnserve.conf", templatetext);
    }
    std::string repository(const std::string& name) const {
        return AppPath + "\\backupsys\\svnroot\\" + name;
    }
};

TEST(WindowsCreationKill, NeverARepositoryWithoutTheTemplateAndTheNextCreationSucceeds) {
    Installation installation;
    test::MessageRecorder recorder;
    // The longest of three undisturbed creations sets the scale for the kills.
    microseconds full{0};
    for (const char* name : {"calibratea", "calibrateb", "calibratec"}) {
        const auto start = Clock::now();
        test::ChildProcess child({ORVANE_CREATECHILD, AppPath, name});
        ASSERT_EQ(child.wait(std::chrono::seconds(60)), 0);
        full = std::max(full, std::chrono::duration_cast<microseconds>(Clock::now() - start));
    }
    // The fixed seed repeats the same random sequence in every run, though the delays still scale
    // with the measured time.
    std::mt19937 random(1224);
    // The range reaches a fifth past the longest creation: with 100000 us measured, delays run
    // from 0 to 120000 us, so about one in six falls after that time.
    std::uniform_int_distribution<long> moment(0, full.count() * 6 / 5);
    int inroot = 0;
    for (int round = 0; round < ORVANE_CREATION_KILLS; ++round) {
        const std::string name = test::nameof(round);
        SCOPED_TRACE(name);
        {
            test::ChildProcess child({ORVANE_CREATECHILD, AppPath, name});
            ASSERT_TRUE(child.started());
            std::this_thread::sleep_for(microseconds(moment(random)));
            child.kill();
        }
        const std::string folder = installation.repository(name);
        // No folder here means the kill came before the repository reached the root, which is a
        // valid outcome.
        if (test::exists(folder)) {
            ++inroot;
            EXPECT_EQ(test::readbytes(folder + "\\conf\\svnserve.conf"), templatetext);
        }
        // Without a section the creation did not finish, so the same name is created again over
        // whatever was left. The recorder is cleared first because only this call's messages are
        // compared; the child reports in its own process.
        if (test::sections(test::readbytes(AuthzPath), name) == 0) {
            recorder.messages.clear();
            EXPECT_TRUE(createitem(name, [] { return true; }));
            EXPECT_EQ(recorder.texts(), std::vector<std::string>{"创建库成功！"});
        }
        // Exactly one section, whether the killed child or the second creation wrote it.
        EXPECT_EQ(test::sections(test::readbytes(AuthzPath), name), 1);
        EXPECT_EQ(test::readbytes(folder + "\\conf\\svnserve.conf"), templatetext);
        // Stops at the first failing round, leaving its folders out of further rounds.
        if (HasFailure()) break;
    }
    // Once the killed creations' tools are done, a creation leaves nothing in the staging folder.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    recorder.messages.clear();
    EXPECT_TRUE(createitem("last", [] { return true; }))
        << testing::PrintToString(recorder.texts());
    EXPECT_FALSE(test::exists(AppPath + "\\backupsys\\staging"));
    std::cout << ORVANE_CREATION_KILLS << " kills within " << full.count() * 6 / 5 << " us; "
              << inroot << " left the repository below the root\n";
}

}  // namespace
}  // namespace orvane
