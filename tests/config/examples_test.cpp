// The two worked examples of the file formats, compared as whole files.
#include <gtest/gtest.h>

#include "config/authz.h"
#include "config/installation.h"
#include "config/passwd.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

// Runs short sequences of edits on a temporary installation and compares the resulting files byte
// for byte, so entry order, CRLF line ends and blank lines all count. Each edit builds on the file
// the previous one left.
TEST(WorkedExamples, PasswordFileAddAddChangeDelete) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    const std::string supplied = "[users]\r\n# supplied with the installation\r\n";
    installation.write("conf/passwd", supplied);
    installation.write("conf/authz", "");

    ASSERT_TRUE(saveuser("alice", "first", ""));
    ASSERT_TRUE(saveuser("bob", "bobpass", ""));
    ASSERT_TRUE(saveuser("alice", "second", ""));
    // Saving alice again replaces her value in place, so she stays ahead of bob, and three saves
    // still leave a single blank line at the end.
    EXPECT_EQ(installation.read("conf/passwd"),
              supplied + "alice = second\r\nbob = bobpass\r\n\r\n");

    // With "Yes" the call deletes bob; the password passed along does not reach the file.
    ASSERT_TRUE(saveuser("bob", "placeholder", "Yes"));
    EXPECT_EQ(installation.read("conf/passwd"), supplied + "alice = second\r\n\r\n");
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(WorkedExamples, AccessFileTwoHeadersRuleSaveUserDelete) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    installation.write("conf/authz", "");
    installation.write("conf/passwd", "[users]\r\nbob = x\r\n");

    append(AuthzPath, "[alpha:/]");
    append(AuthzPath, "[beta:/]");
    // The saved section replaces alpha's bare header and lands after beta, although alpha was
    // appended first.
    ASSERT_TRUE(saveitemsection("alpha", "[alpha:/]\r\nalice = rw\r\nbob = r\r\n"));
    EXPECT_EQ(installation.read("conf/authz"),
              "[beta:/]\r\n\r\n[alpha:/]\r\nalice = rw\r\nbob = r\r\n\r\n");

    // Deleting the user also removes the "bob = r" rule from the access file, and the blank line
    // between the sections goes with it.
    ASSERT_TRUE(saveuser("bob", "placeholder", "Yes"));
    EXPECT_EQ(installation.read("conf/authz"), "[beta:/]\r\n[alpha:/]\r\nalice = rw\r\n\r\n");
    EXPECT_TRUE(recorder.messages.empty());
}

}  // namespace
}  // namespace orvane
