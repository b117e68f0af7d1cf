// Rewrites and appends that fail part-way leave the old file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "config/installation.h"
#include "config/replacewatch.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

std::vector<std::string> folderlisting(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Replace, FailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string old = "[users]\r\nalice = old\r\nlast line";
    const struct {
        const char* what;
        void (*operation)(const std::string&);
    } operations[] = {
        {"rewrite", [](const std::string& path) { rewrite(path, "new content\r\n"); }},
        {"append", [](const std::string& path) { append(path, "new line"); }},
    };
    for (const auto& operation : operations) {
        for (const char* step : {"created", "written", "synced"}) {
            SCOPED_TRACE(std::string(operation.what) + " failing at " + step);
            test::TempInstallation installation;
            installation.write("conf/passwd", old);
            const auto before = folderlisting(installation.path("conf"));
            {
                test::ReplaceWatch watch(step);
                EXPECT_THROW(operation.operation(PasswdPath), FileError);
                EXPECT_EQ(watch.started(), 1);
            }
            EXPECT_EQ(installation.read("conf/passwd"), old);
            // The lock file stays; it has no content, and without a holder it locks nothing.
            auto expected = before;
            expected.push_back("passwd.lock");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(folderlisting(installation.path("conf")), expected);
        }
    }
}

TEST(Replace, FailedCreationLeavesNoFile) {
    test::TempInstallation installation;
    {
        test::ReplaceWatch watch("written");
        EXPECT_THROW(append(installation.path("conf/new"), "x"), FileError);
    }
    EXPECT_EQ(folderlisting(installation.path("conf")), std::vector<std::string>{"new.lock"});
}

TEST(Replace, SuccessLeavesOnlyTheFile) {
    test::TempInstallation installation;
    installation.write("conf/passwd", "old\r\n");
    test::ReplaceWatch watch;
    rewrite(PasswdPath, "new\r\n");
    append(PasswdPath, "more");
    EXPECT_EQ(watch.synced(), 2);
    EXPECT_EQ(installation.read("conf/passwd"), "new\r\n\r\nmore\r\n");
    EXPECT_EQ(folderlisting(installation.path("conf")),
              (std::vector<std::string>{"passwd", "passwd.lock"}));
}

}  // namespace
}  // namespace orvane
