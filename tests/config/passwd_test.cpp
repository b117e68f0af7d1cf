// Reading and saving users in the password file.
#include <gtest/gtest.h>

#include "config/installation.h"
#include "config/passwd.h"
#include "config/replacewatch.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

TEST(Getpassword, ReadsTheLastLineOfTheUser) {
    const struct {
        const char* what;
        std::string bytes, name, password;
    } cases[] = {
        {"user line", "[users]\r\nalice = secret\r\n", "alice", "secret"},
        {"spaces around trimmed", "alice =   secret  \r\n", "alice", "secret"},
        {"tab kept", "alice = \tsecret\r\n", "alice", "\tsecret"},
        {"no such user", "bob = x\r\n", "alice", ""},
        {"empty file", "", "alice", ""},
        {"no space before = is nobody's line", "alice=secret\r\n", "alice", ""},
        {"indented line is nobody's line", " alice = secret\r\n", "alice", ""},
        {"case-sensitive", "Alice = secret\r\n", "alice", ""},
        {"prefix of a longer name", "abc = long\r\n", "ab", ""},
        {"longer name after a prefix", "ab = short\r\nabc = long\r\n", "abc", "long"},
        {"last line wins", "alice = one\r\nbob = x\r\nalice = two\r\n", "alice", "two"},
        {"later line without = gives empty", "alice = one\r\nalice nothing\r\n", "alice", ""},
        {"text up to the next =", "alice = a=b = c\r\n", "alice", "a"},
        {"last line without end", "alice = last", "alice", "last"},
        {"CR alone ends a line", "alice = one\rbob = two\r", "bob", "two"},
        {"lone LF stays in the password", "alice = a\nb\r\n", "alice", "a\nb"},
        {"header line ignored", "[alice ]\r\n", "alice", ""},
    };
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/passwd", c.bytes);
        EXPECT_EQ(getpassword(c.name), c.password);
    }
}

TEST(Getpassword, UnreadableFileGivesEmptyText) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    EXPECT_EQ(getpassword("alice"), "");
    EXPECT_TRUE(recorder.messages.empty());
}

struct SaveCase {
    const char* what;
    std::string before, name, password, deleteflag, after;
};

void checksaves(const SaveCase* begin, const SaveCase* end) {
    for (auto c = begin; c != end; ++c) {
        SCOPED_TRACE(c->what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        installation.write("conf/passwd", c->before);
        installation.write("conf/authz", "[a:/]\r\n");
        EXPECT_TRUE(saveuser(c->name, c->password, c->deleteflag));
        EXPECT_EQ(installation.read("conf/passwd"), c->after);
        EXPECT_TRUE(recorder.messages.empty());
    }
}

TEST(Saveuser, RebuildsThePasswordFile) {
    const SaveCase cases[] = {
        {"add to empty file", "", "alice", "pw", "", "alice = pw\r\n\r\n"},
        {"add to blank lines only", "\r\n   \r\n\r\n", "alice", "pw", "", "alice = pw\r\n\r\n"},
        {"add after last section", "[users]\r\nbob = b\r\n[x]\r\n", "alice", "pw", "",
         "[users]\r\nbob = b\r\n[x]\r\nalice = pw\r\n\r\n"},
        {"change in place", "[users]\r\nalice = old\r\nbob = b\r\n", "alice", "new", "",
         "[users]\r\nalice = new\r\nbob = b\r\n\r\n"},
        {"trailing empty line does not pile up", "[users]\r\nalice = a\r\n\r\n", "bob", "b", "",
         "[users]\r\nalice = a\r\nbob = b\r\n\r\n"},
        {"name and password trimmed", "", "  alice ", "  pw  ", "", "alice = pw\r\n\r\n"},
        {"digits and underscore accepted", "", "_user9", "Pw9", "", "_user9 = Pw9\r\n\r\n"},
        {"prefix name leaves the longer one", "abc = long\r\n", "ab", "pw", "",
         "abc = long\r\nab = pw\r\n\r\n"},
        {"no-space line kept, new line added", "alice=old\r\n", "alice", "pw", "",
         "alice=old\r\nalice = pw\r\n\r\n"},
        {"indented line kept, new line added", "  alice = old\r\n", "alice", "pw", "",
         "  alice = old\r\nalice = pw\r\n\r\n"},
        {"other case is another user", "Alice = old\r\n", "alice", "pw", "",
         "Alice = old\r\nalice = pw\r\n\r\n"},
        {"every line of the user replaced", "alice = 1\r\nbob = b\r\nalice = 2\r\n", "alice", "pw",
         "", "alice = pw\r\nbob = b\r\nalice = pw\r\n\r\n"},
        {"blank lines dropped, tab line kept", "a = 1\r\n  \r\n\t\r\n\r\nb = 2\r\n", "c", "3", "",
         "a = 1\r\n\t\r\nb = 2\r\nc = 3\r\n\r\n"},
        {"CR alone and lone LF", "a = 1\rb = 2\nstill b\r\n", "c", "3", "",
         "a = 1\r\nb = 2\nstill b\r\nc = 3\r\n\r\n"},
        {"LF-only file is one line", "a = 1\nb = 2\n", "c", "3", "",
         "a = 1\nb = 2\n\r\nc = 3\r\n\r\n"},
        {"last line without end", "[users]\r\nbob = b", "alice", "pw", "",
         "[users]\r\nbob = b\r\nalice = pw\r\n\r\n"},
        {"delete", "[users]\r\nalice = a\r\nbob = b\r\n\r\n", "alice", "x", "Yes",
         "[users]\r\nbob = b\r\n\r\n"},
        {"delete every line of the user", "alice = 1\r\nbob = b\r\nalice = 2\r\n", "alice", "x",
         "Yes", "bob = b\r\n\r\n"},
        {"delete only lines of the user", "alice = 1\r\n\r\nalice = 2\r\n  \r\n", "alice", "x",
         "Yes", "\r\n"},
        {"delete leaves prefix-sharing users", "ab = 1\r\nabc = 2\r\n", "ab", "x", "Yes",
         "abc = 2\r\n\r\n"},
        {"delete leaves the no-space line", "alice=1\r\n", "alice", "x", "Yes", "alice=1\r\n\r\n"},
        {"delete a user without line", "bob = b\r\n\r\n\r\n", "alice", "x", "Yes",
         "bob = b\r\n\r\n"},
        {"any non-empty flag deletes", "alice = a\r\n", "alice", "x", "no", "\r\n"},
        {"mixed file: change alice", test::fixture("config/passwd-mixed"), "alice", "new", "",
         test::fixture("config/passwd-mixed.save-alice")},
        {"mixed file: delete ab", test::fixture("config/passwd-mixed"), "ab", "x", "Yes",
         test::fixture("config/passwd-mixed.delete-ab")},
        {"mixed file: add carol", test::fixture("config/passwd-mixed"), "carol", "cpw", "",
         test::fixture("config/passwd-mixed.save-carol")},
    };
    checksaves(std::begin(cases), std::end(cases));
}

TEST(Saveuser, DeleteAlsoDropsTheUsersRules) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    installation.write("conf/passwd", "ab = 1\r\nabc = 2\r\n");
    installation.write("conf/authz", "[a:/]\r\nab = rw\r\nabc = r\r\n[b:/]\r\nab = r\r\n");
    ASSERT_TRUE(saveuser(" ab ", "x", "Yes"));
    EXPECT_EQ(installation.read("conf/authz"), "[a:/]\r\nabc = r\r\n[b:/]\r\n\r\n");

    // A user without a line in the password file still loses the rules.
    installation.write("conf/authz", "[a:/]\r\nzed = r\r\nabc = r\r\n");
    ASSERT_TRUE(saveuser("zed", "x", "Yes"));
    EXPECT_EQ(installation.read("conf/authz"), "[a:/]\r\nabc = r\r\n\r\n");

    // Saving never touches the access file.
    const std::string authz = installation.read("conf/authz");
    ASSERT_TRUE(saveuser("abc", "y", ""));
    EXPECT_EQ(installation.read("conf/authz"), authz);
    EXPECT_TRUE(recorder.messages.empty());
}

// Refused before either file is read or written, with one message and no title.
TEST(Saveuser, RefusesBadInputBeforeTouchingAnyFile) {
    const std::string noname = "用户名不能为空!";
    const std::string nopassword = "密码不能为空!";
    const std::string badname = "用户名只能使用英文字母、数字或下划线!";
    const std::string badpassword = "密码不能包含换行符或“=”!";
    const struct {
        const char* what;
        std::string name, password, deleteflag, message;
    } cases[] = {
        {"empty name", "", "pw", "", noname},
        {"spaces-only name", "   ", "pw", "", noname},
        {"both empty: name first", "", "", "", noname},
        {"empty password", "alice", "", "", nopassword},
        {"spaces-only password", "alice", "   ", "", nopassword},
        {"empty password in delete mode", "alice", "", "Yes", nopassword},
        {"space inside name", "al ice", "pw", "", badname},
        {"line break in name", "alice\r\nmallory", "pw", "", badname},
        {"lone LF in name", "alice\n", "pw", "", badname},
        {"= in name", "alice=x", "pw", "", badname},
        {"bracket in name", "[users]", "pw", "", badname},
        {"hyphen in name", "a-b", "pw", "", badname},
        {"tab in name", "\talice", "pw", "", badname},
        {"non-ASCII name", "张三", "pw", "", badname},
        {"bad name in delete mode", "al ice", "x", "Yes", badname},
        {"CR LF in password forges a line", "alice", "pw\r\nmallory = pw", "", badpassword},
        {"CR in password", "alice", "p\rw", "", badpassword},
        {"LF at the end of password", "alice", "pw\n", "", badpassword},
        {"= in password", "alice", "a=b", "", badpassword},
    };
    const std::string passwd = "[users]\r\nalice = old\r\n", authz = "[a:/]\r\nalice = rw\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        test::ReplaceWatch watch;
        installation.write("conf/passwd", passwd);
        installation.write("conf/authz", authz);
        EXPECT_FALSE(saveuser(c.name, c.password, c.deleteflag));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text, c.message);
        EXPECT_EQ(recorder.messages[0].title, "");
        EXPECT_EQ(recorder.messages[0].icon, Icon::None);
        EXPECT_EQ(watch.started(), 0);
        EXPECT_EQ(installation.read("conf/passwd"), passwd);
        EXPECT_EQ(installation.read("conf/authz"), authz);
    }
}

void expectfileerror(const test::MessageRecorder& recorder) {
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "发生错误:");
    EXPECT_EQ(recorder.messages[0].title, "错误");
    EXPECT_EQ(recorder.messages[0].icon, Icon::None);
}

TEST(Saveuser, UnreadablePasswordFileChangesNothing) {
    for (const std::string flag : {"", "Yes"}) {
        SCOPED_TRACE("delete flag \"" + flag + "\"");
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        test::ReplaceWatch watch;
        installation.write("conf/authz", "[a:/]\r\nalice = rw\r\n");
        EXPECT_FALSE(saveuser("alice", "pw", flag));
        expectfileerror(recorder);
        EXPECT_EQ(watch.started(), 0);
        EXPECT_FALSE(test::exists(PasswdPath));
        EXPECT_EQ(installation.read("conf/authz"), "[a:/]\r\nalice = rw\r\n");
    }
}

// A deletion whose password rewrite fails leaves the user's rules in place too.
TEST(Saveuser, FailedRewriteChangesNeitherFile) {
    for (const std::string flag : {"", "Yes"}) {
        for (const char* step : {"created", "written", "synced"}) {
            SCOPED_TRACE("delete flag \"" + flag + "\", failing at " + step);
            test::TempInstallation installation;
            test::MessageRecorder recorder;
            const std::string passwd = "[users]\r\nalice = old\r\n\r\n",
                              authz = "[a:/]\r\nalice = rw\r\n";
            installation.write("conf/passwd", passwd);
            installation.write("conf/authz", authz);
            test::ReplaceWatch watch(step);
            EXPECT_FALSE(saveuser("alice", "new", flag));
            expectfileerror(recorder);
            EXPECT_EQ(watch.started(), 1);
            EXPECT_EQ(installation.read("conf/passwd"), passwd);
            EXPECT_EQ(installation.read("conf/authz"), authz);
        }
    }
}

// The user is gone; the access file's error is shown by the rules removal, and the deletion stands.
TEST(Saveuser, DeleteSucceedsWhenTheAccessFileIsMissing) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    installation.write("conf/passwd", "alice = a\r\nbob = b\r\n");
    EXPECT_TRUE(saveuser("alice", "x", "Yes"));
    EXPECT_EQ(installation.read("conf/passwd"), "bob = b\r\n\r\n");
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "发生错误:\r\n");
    EXPECT_EQ(recorder.messages[0].title, "错误");
    EXPECT_FALSE(test::exists(AuthzPath));
}

}  // namespace
}  // namespace orvane
