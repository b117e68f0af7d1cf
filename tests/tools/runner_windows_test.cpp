// runhidden on Windows: CreateProcessW of the exact command line, no window, exit codes as
// 32-bit signed values, and a start failure that carries the system's error.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "tools/runner.h"

namespace orvane {
namespace {

Command windowsline(const std::string& text) {
    return Command{text, {}};
}

class ExitCode : public ::testing::TestWithParam<int> {};

TEST_P(ExitCode, ComesBackUnchanged) {
    const int code = GetParam();
    EXPECT_EQ(runhidden(windowsline("cmd.exe /c exit " + std::to_string(code))), code);
}

INSTANTIATE_TEST_SUITE_P(CmdExit, ExitCode, ::testing::Values(0, 3, 1073, -1));

TEST(RunHidden, MissingProgramIsStartFailureWithSystemError) {
    test::TempInstallation installation;
    const std::string missing =
        "\"" + installation.path("backupsys/svn/bin/svnadmin.exe") + "\" create";
    const char* lines[] = {missing.c_str(), "orvane-no-such-program.exe",
                           "\"C:\\no such folder\\tool.exe\" x"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        try {
            const int code = runhidden(windowsline(line));
            ADD_FAILURE() << "started, exit code " << code;
        } catch (const StartFailure& failure) {
            std::smatch match;
            const std::string text = failure.what();
            ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(^(.+) \(error ([0-9]+)\)$)")))
                << text;
            const int error = std::stoi(match[2]);
            EXPECT_TRUE(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) << text;
            EXPECT_NE(match[1], "Unknown error");
        }
    }
}

// The call returns only after the child has ended: what the child wrote last is there.
TEST(RunHidden, WaitsForTheChild) {
    test::TempInstallation installation;
    const std::string done = installation.path("done.txt");
    const std::string line =
        "cmd.exe /c \"ping -n 2 127.0.0.1 >nul & echo finished>\"" + done + "\"\"";
    EXPECT_EQ(runhidden(windowsline(line)), 0);
    ASSERT_TRUE(test::exists(done));
    EXPECT_EQ(test::readbytes(done), "finished\r\n");
}

// A quoted program path with a space in it is one program, found and run.
TEST(RunHidden, QuotedProgramPathWithSpace) {
    test::TempInstallation installation;
    const std::string folder = installation.path("with space");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    char system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    const std::string copy = folder + "\\my cmd.exe";
    ASSERT_TRUE(CopyFileA((std::string(system) + "\\cmd.exe").c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(runhidden(windowsline("\"" + copy + "\" /c exit 7")), 7);
}

// Every handle of every child is closed again. Freed handle slots are reused, so the highest of
// a batch of fresh handles taken after many runs is where it was before them; leaked process or
// thread handles would hold slots and push it up.
TEST(RunHidden, LeavesNoHandleOpen) {
    const auto highest = [] {
        std::vector<HANDLE> batch;
        for (int i = 0; i < 64; ++i) batch.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        std::uintptr_t top = 0;
        for (HANDLE event : batch) {
            EXPECT_NE(event, nullptr);
            top = (std::max)(top, reinterpret_cast<std::uintptr_t>(event));
            CloseHandle(event);
        }
        return top;
    };
    ASSERT_EQ(runhidden(windowsline("cmd.exe /c exit 0")), 0);
    const std::uintptr_t before = highest();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(runhidden(windowsline("cmd.exe /c exit 0")), 0);
    const std::uintptr_t after = highest();
    EXPECT_LE(after, before) << "highest handle before the runs " << before << ", after them "
                             << after;
}

// The capturing form: cmd's error output comes back, its standard output does not.
TEST(RunHidden, CapturesTheErrorOutput) {
    std::string errors;
    EXPECT_EQ(
        runhidden(windowsline("cmd.exe /c echo out& echo svnadmin: boom 1>&2& exit 3"), errors), 3);
    EXPECT_NE(errors.find("svnadmin: boom"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("out"), std::string::npos) << errors;
    EXPECT_EQ(runhidden(windowsline("cmd.exe /c exit 0"), errors), 0);
    EXPECT_TRUE(errors.empty()) << errors;
    EXPECT_THROW(runhidden(windowsline("orvane-no-such-program.exe"), errors), StartFailure);
}

}  // namespace
}  // namespace orvane
