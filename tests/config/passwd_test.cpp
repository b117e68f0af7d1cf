// Reading and saving users in the password file.
#include <gtest/gtest.h>

#include "config/filesystem.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"
#include "config/replacewatch.h"
#include "support/testsupport.h"

namespace orvane {
namespace {

// Each row is written as conf/passwd and one name is looked up in it. The value starts after
// whichever of "=" and ":" comes first: "alice = a=b = c" gives "a=b = c", and "alice: a=b" gives
// "a=b". Whitespace around the value goes, while tabs and CRs inside it stay. Names match whole
// and without case, so "ab" does not find "abc", and of "Alice = one" and "alice = two" the later
// line wins.
TEST(Getpassword, ReadsThePasswordAsSvnserveDoes) {
    // An empty expected password stands for several outcomes at once: no such user, no [users]
    // section, or a password whose reference leads back to itself. getpassword gives its caller
    // the same empty text for each of them.
    const struct {
        const char* what;
        std::string bytes, name, password;
    } cases[] = {
        {"user line", "[users]\r\nalice = secret\r\n", "alice", "secret"},
        {"no spaces", "[users]\r\nalice=secret\r\n", "alice", "secret"},
        {"colon", "[users]\r\nalice: secret\r\n", "alice", "secret"},
        {"tab before =", "[users]\r\nalice\t= secret\r\n", "alice", "secret"},
        {"whitespace around trimmed", "[users]\r\nalice =   secret \t \r\n", "alice", "secret"},
        {"tab inside kept", "[users]\r\nalice = a\tb\r\n", "alice", "a\tb"},
        {"no such user", "[users]\r\nbob = x\r\n", "alice", ""},
        {"empty file", "", "alice", ""},
        {"outside [users] nobody's", "[other]\r\nalice = x\r\n", "alice", ""},
        {"continuation line joins the value", "[users]\r\nalice = a\r\n  b\r\n", "alice", "a b"},
        {"names compared without case, last wins",
         "[users]\r\nAlice = one\r\nbob = x\r\nalice = two\r\n", "ALICE", "two"},
        {"prefix of a longer name", "[users]\r\nabc = long\r\n", "ab", ""},
        {"longer name after a prefix", "[users]\r\nab = short\r\nabc = long\r\n", "abc", "long"},
        {"everything after the first separator", "[users]\r\nalice = a=b = c\r\n", "alice",
         "a=b = c"},
        {"colon before equals sign", "[users]\r\nalice: a=b\r\n", "alice", "a=b"},
        {"last line without end", "[users]\r\nalice = last", "alice", "last"},
        {"LF file", "[users]\nalice = lf\n", "alice", "lf"},
        {"byte-order mark", "\xEF\xBB\xBF[users]\r\nalice = bom\r\n", "alice", "bom"},
        {"CRs inside kept", "[users]\r\nalice = a\rb\r\n", "alice", "a\rb"},
        {"CRs at the start of a line skipped", "[users]\n\ralice = x\n", "alice", "x"},
        {"found in [DEFAULT] once [users] holds a name",
         "[DEFAULT]\r\nbob = d\r\n[users]\r\nalice = a\r\n", "bob", "d"},
        {"[DEFAULT] alone lets nobody in", "[DEFAULT]\r\nbob = d\r\n[users]\r\n", "bob", ""},
        {"a reference to another password", "[users]\r\nalice = %(bob)s!\r\nbob = b\r\n", "alice",
         "b!"},
        {"a reference to itself is empty", "[users]\r\nalice = x%(alice)s\r\n", "alice", ""},
        {"an unknown reference stays", "[users]\r\nalice = %(zed)s\r\n", "alice", "%(zed)s"},
        {"header line ignored", "[users]\r\n[alice ]\r\n", "alice", ""},
    };
    // One installation serves all rows, because getpassword only reads. Each write has to replace
    // the whole file: the "empty file" row would otherwise still find the alice of an earlier row.
    test::TempInstallation installation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installation.write("conf/passwd", c.bytes);
        EXPECT_EQ(getpassword(c.name), c.password);
    }
}

// No conf/passwd is written here, so there is nothing to read. The lookup treats that like an
// unknown user and stays silent, unlike saveuser, which reports the same condition with a message.
TEST(Getpassword, UnreadableFileGivesEmptyText) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    EXPECT_EQ(getpassword("alice"), "");
    EXPECT_TRUE(recorder.messages.empty());
}

// One call of saveuser, with the exact bytes of the password file before and after it. A non-empty
// deleteflag makes the call a deletion, even the text "no"; the password is then not stored, but
// it still has to pass the input checks, which is why the deletion rows give "x".
struct SaveCase {
    const char* what;
    std::string before, name, password, deleteflag, after;
};

// Takes a half-open range: `end` points past the last row and is not read. Each row gets its own
// installation and recorder, so neither files nor messages carry over, and a successful call must
// not have reported anything.
void checksaves(const SaveCase* begin, const SaveCase* end) {
    for (auto c = begin; c != end; ++c) {
        SCOPED_TRACE(c->what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        installation.write("conf/passwd", c->before);
        // Deletion rows also go through the access file, so one is supplied. It has a rule section
        // but no user in it, and its content is not compared here; DeleteAlsoDropsTheUsersRules
        // does that.
        installation.write("conf/authz", "[a:/]\r\n");
        // EXPECT instead of ASSERT, so that the file is still compared when the call returns false
        // and the trace shows both results.
        EXPECT_TRUE(saveuser(c->name, c->password, c->deleteflag));
        EXPECT_EQ(installation.read("conf/passwd"), c->after);
        EXPECT_TRUE(recorder.messages.empty());
    }
}

// Expected files are compared byte for byte, so they fix the layout as well as the entries. Blank
// lines, also those made of spaces, are dropped and one empty line is put at the end, while a line
// holding a tab stays. New lines take the file's own line end. With alice = 1, bob = b, alice = 2,
// saving alice rewrites the first line in place and removes the third; a new user goes to the end
// of [users], before the next section header.
TEST(Saveuser, RebuildsThePasswordFile) {
    const SaveCase cases[] = {
        {"add to empty file", "", "alice", "pw", "", "[users]\r\nalice = pw\r\n\r\n"},
        {"add to blank lines only", "\r\n   \r\n\r\n", "alice", "pw", "",
         "[users]\r\nalice = pw\r\n\r\n"},
        {"add at the end of [users]", "[users]\r\nbob = b\r\n[x]\r\n", "alice", "pw", "",
         "[users]\r\nbob = b\r\nalice = pw\r\n[x]\r\n\r\n"},
        {"add to a file without [users]", "[x]\r\nk = v\r\n", "alice", "pw", "",
         "[x]\r\nk = v\r\n[users]\r\nalice = pw\r\n\r\n"},
        {"change in place", "[users]\r\nalice = old\r\nbob = b\r\n", "alice", "new", "",
         "[users]\r\nalice = new\r\nbob = b\r\n\r\n"},
        {"trailing empty line does not pile up", "[users]\r\nalice = a\r\n\r\n", "bob", "b", "",
         "[users]\r\nalice = a\r\nbob = b\r\n\r\n"},
        {"name and password trimmed", "[users]\r\n", "  alice ", "  pw  ", "",
         "[users]\r\nalice = pw\r\n\r\n"},
        {"any name svnserve reads as written", "[users]\r\n", "john.doe", "pw", "",
         "[users]\r\njohn.doe = pw\r\n\r\n"},
        {"non-ASCII name", "[users]\r\n", "\xe5\xbc\xa0\xe4\xb8\x89", "pw", "",
         "[users]\r\n\xe5\xbc\xa0\xe4\xb8\x89 = pw\r\n\r\n"},
        {"prefix name leaves the longer one", "[users]\r\nabc = long\r\n", "ab", "pw", "",
         "[users]\r\nabc = long\r\nab = pw\r\n\r\n"},
        {"every form of the user's line replaced", "[users]\r\nalice=old\r\nbob: b\r\n", "alice",
         "pw", "", "[users]\r\nalice = pw\r\nbob: b\r\n\r\n"},
        {"a case variant is the same user", "[users]\r\nAlice = old\r\n", "alice", "pw", "",
         "[users]\r\nalice = pw\r\n\r\n"},
        {"continuation lines go with their line", "[users]\r\nalice = a\r\n  b\r\nbob = c\r\n",
         "alice", "pw", "", "[users]\r\nalice = pw\r\nbob = c\r\n\r\n"},
        // svnserve has one account however often the name is written: one line stays.
        {"the user's first line replaced, its repeats gone",
         "[users]\r\nalice = 1\r\nbob = b\r\nalice = 2\r\n", "alice", "pw", "",
         "[users]\r\nalice = pw\r\nbob = b\r\n\r\n"},
        {"case variants and repeats leave one line", "[users]\r\nBob = 1\r\nbob = 2\r\n", "bob",
         "new", "", "[users]\r\nbob = new\r\n\r\n"},
        {"variants in two [users] sections leave one line",
         "[users]\r\nBOB = 1\r\nalice = a\r\n[x]\r\nbob = k\r\n[Users]\r\nbob = 2\r\n", "Bob",
         "new", "", "[users]\r\nBob = new\r\nalice = a\r\n[x]\r\nbob = k\r\n[Users]\r\n\r\n"},
        {"blank lines dropped, tab line kept", "[users]\r\na = 1\r\n  \r\n\t\r\n\r\nb = 2\r\n", "c",
         "3", "", "[users]\r\na = 1\r\n\t\r\nb = 2\r\nc = 3\r\n\r\n"},
        {"same name in another section is no user", "[users]\r\n[other]\r\nalice = x\r\n", "alice",
         "pw", "", "[users]\r\nalice = pw\r\n[other]\r\nalice = x\r\n\r\n"},
        {"LF file stays LF", "[users]\nalice = a\nbob = b\n", "alice", "pw", "",
         "[users]\nalice = pw\nbob = b\n\n"},
        {"LF file gets LF lines", "[users]\na = 1\n", "carol", "3", "",
         "[users]\na = 1\ncarol = 3\n\n"},
        {"byte-order mark stays", "\xEF\xBB\xBF[users]\r\na = 1\r\n", "c", "3", "",
         "\xEF\xBB\xBF[users]\r\na = 1\r\nc = 3\r\n\r\n"},
        {"lone CR kept inside its line", "[users]\r\na = 1\rb = 2\r\n", "c", "3", "",
         "[users]\r\na = 1\rb = 2\r\nc = 3\r\n\r\n"},
        {"last line without end", "[users]\r\nbob = b", "alice", "pw", "",
         "[users]\r\nbob = b\r\nalice = pw\r\n\r\n"},
        {"delete", "[users]\r\nalice = a\r\nbob = b\r\n\r\n", "alice", "x", "Yes",
         "[users]\r\nbob = b\r\n\r\n"},
        {"delete every line of the user, case variants too",
         "[users]\r\nalice = 1\r\nbob = b\r\nALICE = 2\r\n", "alice", "x", "Yes",
         "[users]\r\nbob = b\r\n\r\n"},
        {"delete only lines of the user", "[users]\r\nalice = 1\r\n\r\nalice = 2\r\n  \r\n",
         "alice", "x", "Yes", "[users]\r\n\r\n"},
        {"delete leaves prefix-sharing users", "[users]\r\nab = 1\r\nabc = 2\r\n", "ab", "x", "Yes",
         "[users]\r\nabc = 2\r\n\r\n"},
        {"delete takes continuation lines along", "[users]\r\nalice = 1\r\n  more\r\nbob = b\r\n",
         "alice", "x", "Yes", "[users]\r\nbob = b\r\n\r\n"},
        {"delete takes the user out of [DEFAULT] too",
         "[DEFAULT]\r\nalice = d\r\n[users]\r\nalice = a\r\nbob = b\r\n", "alice", "x", "Yes",
         "[DEFAULT]\r\n[users]\r\nbob = b\r\n\r\n"},
        {"delete a user without line", "[users]\r\nbob = b\r\n\r\n\r\n", "alice", "x", "Yes",
         "[users]\r\nbob = b\r\n\r\n"},
        {"any non-empty flag deletes", "[users]\r\nalice = a\r\n", "alice", "x", "no",
         "[users]\r\n\r\n"},
        {"mixed file: change alice", test::fixture("config/passwd-mixed"), "alice", "new", "",
         test::fixture("config/passwd-mixed.save-alice")},
        {"mixed file: delete ab", test::fixture("config/passwd-mixed"), "ab", "x", "Yes",
         test::fixture("config/passwd-mixed.delete-ab")},
        {"mixed file: add carol", test::fixture("config/passwd-mixed"), "carol", "cpw", "",
         test::fixture("config/passwd-mixed.save-carol")},
    };
    // The bounds come from the array itself, so a row can be added without a count to keep in
    // step.
    checksaves(std::begin(cases), std::end(cases));
}

// Runs three calls on one installation, each starting from the files the previous one left, so
// their order matters. The calls use ASSERT because the later steps mean nothing once one has
// failed.
TEST(Saveuser, DeleteAlsoDropsTheUsersRules) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    installation.write("conf/passwd", "[users]\r\nab = 1\r\nabc = 2\r\n");
    installation.write("conf/authz", "[a:/]\r\nab = rw\r\nabc = r\r\n[b:/]\r\nab = r\r\n");
    // The name is trimmed before it is matched against the rules too: " ab " removes ab from both
    // sections, and abc, which shares its first letters, keeps its rule.
    ASSERT_TRUE(saveuser(" ab ", "x", "Yes"));
    // Section [b:/] has lost its one rule, but its header stays. As in the password file, the
    // rewrite ends with an empty line.
    EXPECT_EQ(installation.read("conf/authz"), "[a:/]\r\nabc = r\r\n[b:/]\r\n\r\n");

    // A user without a line in the password file still loses the rules.
    installation.write("conf/authz", "[a:/]\r\nzed = r\r\nabc = r\r\n");
    // The first deletion left just abc in the password file, so no line matches zed there; the
    // call still counts as a success.
    ASSERT_TRUE(saveuser("zed", "x", "Yes"));
    EXPECT_EQ(installation.read("conf/authz"), "[a:/]\r\nabc = r\r\n\r\n");

    // Saving never touches the access file.
    const std::string authz = installation.read("conf/authz");
    // abc has a rule in the access file at this point, so the comparison would show it if changing
    // a password dropped or altered that rule.
    ASSERT_TRUE(saveuser("abc", "y", ""));
    EXPECT_EQ(installation.read("conf/authz"), authz);
    EXPECT_TRUE(recorder.messages.empty());
}

// Refused before either file is read or written, with one message and no title.
TEST(Saveuser, RefusesBadInputBeforeTouchingAnyFile) {
    // The four texts tell which check refused the input. With both fields empty the name's text is
    // expected, so the name is tested for emptiness before the password.
    const std::string noname = "用户名不能为空!";
    const std::string nopassword = "密码不能为空!";
    const std::string badname = "用户名只能使用英文字母、数字或下划线!";
    // Used for each refused password that is not empty, so it also answers for tabs, NUL, VT, FF
    // and a "%(bob)s" reference. A stored reference would be read back as another user's password,
    // not as the text that was entered.
    const std::string badpassword = "密码不能包含换行符或“=”!";
    // Deletion gets no exemption: an empty password or a name such as "a=b" is refused with the
    // flag set as well.
    const struct {
        const char* what;
        // These are std::string so that a row can hold a NUL byte. That row passes the length 3
        // explicitly, since building from the bare literal would stop after "a".
        std::string name, password, deleteflag, message;
    } cases[] = {
        {"empty name", "", "pw", "", noname},
        {"spaces-only name", "   ", "pw", "", noname},
        {"both empty: name first", "", "", "", noname},
        {"empty password", "alice", "", "", nopassword},
        {"spaces-only password", "alice", "   ", "", nopassword},
        {"empty password in delete mode", "alice", "", "Yes", nopassword},
        {"line break in name", "alice\r\nmallory", "pw", "", badname},
        {"lone LF in name", "alice\n", "pw", "", badname},
        {"= in name", "alice=x", "pw", "", badname},
        {": in name", "alice:x", "pw", "", badname},
        {"bracket first", "[users]", "pw", "", badname},
        {"hash first", "#alice", "pw", "", badname},
        {"tab in name", "\talice", "pw", "", badname},
        {"other control character in name", "al\x01ice", "pw", "", badname},
        {"DEL in name", "al\x7f", "pw", "", badname},
        {"bad name in delete mode", "a=b", "x", "Yes", badname},
        {"CR LF in password forges a line", "alice", "pw\r\nmallory = pw", "", badpassword},
        {"CR in password", "alice", "p\rw", "", badpassword},
        {"LF at the end of password", "alice", "pw\n", "", badpassword},
        {"= in password", "alice", "a=b", "", badpassword},
        {"tab in password", "alice", "a\tb", "", badpassword},
        {"NUL in password", "alice", std::string("a\0b", 3), "", badpassword},
        {"VT and FF in password", "alice", "a\v\fb", "", badpassword},
        {"a reference svnserve would replace", "alice", "%(bob)s", "", badpassword},
    };
    // Both files name alice, so a save or a deletion that slipped through would change them.
    // Neither ends with the empty line that a rewrite adds, so even a rewrite that kept all
    // entries would show in the comparison.
    const std::string passwd = "[users]\r\nalice = old\r\n", authz = "[a:/]\r\nalice = rw\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        // Already active while the two files are set up. The count of 0 expected below therefore
        // relies on installation.write not going through the counted replacement.
        test::ReplaceWatch watch;
        installation.write("conf/passwd", passwd);
        installation.write("conf/authz", authz);
        EXPECT_FALSE(saveuser(c.name, c.password, c.deleteflag));
        // ASSERT, because the next lines index messages[0], which must not happen on an empty
        // vector.
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text, c.message);
        EXPECT_EQ(recorder.messages[0].title, "");
        EXPECT_EQ(recorder.messages[0].icon, Icon::None);
        EXPECT_EQ(watch.started(), 0);
        EXPECT_EQ(installation.read("conf/passwd"), passwd);
        EXPECT_EQ(installation.read("conf/authz"), authz);
    }
}

// The failure's first line, then what failed and why: `text` after it, then the file and the
// system's reason.
void expectfileerror(const test::MessageRecorder& recorder, const std::string& text,
                     const std::string& path) {
    // A failing ASSERT leaves just this helper, not the test that called it, so the caller's
    // checks on the files still run.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "发生错误:\r\n" + text);
    // rfind with start position 0 can match nowhere but at index 0, so this is a test for the
    // prefix; any other content gives npos.
    EXPECT_EQ(recorder.messages[0].filebytes.rfind(path + ": ", 0), 0u)
        << recorder.messages[0].filebytes;
    // The 2 is the length of ": ". The size must exceed path and separator together, so at least
    // one byte of reason follows; its wording comes from the system and is not compared.
    EXPECT_GT(recorder.messages[0].filebytes.size(), path.size() + 2);
    EXPECT_EQ(recorder.messages[0].title, "错误");
    EXPECT_EQ(recorder.messages[0].icon, Icon::None);
}

// conf/passwd is left unwritten, and both a save and a deletion must fail on it. The access file
// exists and grants alice rights, so a deletion that went ahead without reading the password file
// would be noticed.
TEST(Saveuser, UnreadablePasswordFileChangesNothing) {
    // A save adds no text of its own, so its message goes straight from the common first line to
    // the file and reason. A deletion first says that the user was not deleted.
    const struct {
        const char* flag;
        const char* text;
    } cases[] = {{"", ""}, {"Yes", "用户没有删除：无法读取密码文件：\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("delete flag \"") + c.flag + "\"");
        test::TempInstallation installation;
        test::MessageRecorder recorder;
        test::ReplaceWatch watch;
        installation.write("conf/authz", "[a:/]\r\nalice = rw\r\n");
        EXPECT_FALSE(saveuser("alice", "pw", c.flag));
        expectfileerror(recorder, c.text, PasswdPath);
        // Zero started replacements show that the password file is read before the access file is
        // touched. In the other order a deletion would already have taken alice's rights away.
        EXPECT_EQ(watch.started(), 0);
        EXPECT_FALSE(test::exists(PasswdPath));
        EXPECT_EQ(installation.read("conf/authz"), "[a:/]\r\nalice = rw\r\n");
    }
}

// A save whose rewrite fails changes nothing; so does a deletion whose access file cannot be
// changed, which is the first file a deletion writes.
TEST(Saveuser, FailedRewriteChangesNeitherFile) {
    // `authz` selects the path the message must name: the password file for a save, the access
    // file for a deletion.
    const struct {
        const char* flag;
        const char* text;
        bool authz;
    } cases[] = {{"", "", false}, {"Yes", "用户没有删除：无法修改访问权限文件：\r\n", true}};
    for (const auto& c : cases) {
        // The three names are points within one replacement at which the watch makes it fail. With
        // two flags this gives six runs, each on fresh files.
        for (const char* step : {"created", "written", "synced"}) {
            SCOPED_TRACE(std::string("delete flag \"") + c.flag + "\", failing at " + step);
            test::TempInstallation installation;
            test::MessageRecorder recorder;
            const std::string passwd = "[users]\r\nalice = old\r\n\r\n",
                              authz = "[a:/]\r\nalice = rw\r\n";
            installation.write("conf/passwd", passwd);
            installation.write("conf/authz", authz);
            // Created after both files are in place, so the simulated failure can hit just the
            // replacement made by saveuser.
            test::ReplaceWatch watch(step);
            EXPECT_FALSE(saveuser("alice", "new", c.flag));
            expectfileerror(recorder, c.text, c.authz ? AuthzPath : PasswdPath);
            // For a deletion, 1 means that it stopped at the access file. A count of 2 would mean
            // that it went on to the password file after the failure.
            EXPECT_EQ(watch.started(), 1);
            EXPECT_EQ(installation.read("conf/passwd"), passwd);
            EXPECT_EQ(installation.read("conf/authz"), authz);
        }
    }
}

// The access file is written first: when the password file then fails, the user stays listed
// without any access, and the message says so.
TEST(Saveuser, DeletionWhosePasswordRewriteFailsLeavesTheUserWithoutAccess) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    const std::string passwd = "[users]\r\nalice = a\r\nbob = b\r\n";
    installation.write("conf/passwd", passwd);
    installation.write("conf/authz",
                       "[groups]\r\nteam = alice, bob\r\n[a:/]\r\nalice = rw\r\nbob = r\r\n");
    // Static because the hook below captures nothing: such a lambda can use a static local but not
    // an ordinary one. Initialisation happens once per process, so the separate assignment resets
    // the count when the test is repeated.
    static int replaces;
    replaces = 0;
    // The counter advances at "created" alone, once for each replacement, since && skips the
    // increment at other steps. The access file brings it to 1 and passes; the password file
    // brings it to 2 and throws before its content is replaced.
    detail::replacehook = [](const char* step) {
        if (std::string(step) == "created" && ++replaces == 2)
            throw FileError("simulated failure of the second file");
    };
    // The result is kept until the hook has been cleared. The hook is shared by the whole process,
    // and left in place it would go on counting, and could throw, in later tests.
    const bool deleted = saveuser("alice", "x", "Yes");
    detail::replacehook = nullptr;
    EXPECT_FALSE(deleted);
    EXPECT_EQ(replaces, 2);
    expectfileerror(recorder,
                    "用户的访问权限已经全部删除，但无法从密码文件中删除这个用户：它仍然列出，但"
                    "没有任何访问权限。\r\n",
                    PasswdPath);
    // The password file is untouched while the access file has lost alice both as a rule and as a
    // member of team, which keeps bob. The finished first step is not rolled back, so the state
    // matches what the message tells the user.
    EXPECT_EQ(installation.read("conf/passwd"), passwd);
    EXPECT_EQ(installation.read("conf/authz"),
              "[groups]\r\nteam = bob\r\n[a:/]\r\nbob = r\r\n\r\n");
}

// Without an access file there is no access to remove: the user goes, and no access file
// appears.
TEST(Saveuser, DeleteSucceedsWhenTheAccessFileIsMissing) {
    // A missing access file differs from one that cannot be changed: the latter stops the deletion
    // in FailedRewriteChangesNeitherFile, whereas here it goes on to the password file.
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    installation.write("conf/passwd", "[users]\r\nalice = a\r\nbob = b\r\n");
    EXPECT_TRUE(saveuser("alice", "x", "Yes"));
    EXPECT_EQ(installation.read("conf/passwd"), "[users]\r\nbob = b\r\n\r\n");
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_FALSE(test::exists(AuthzPath));
}

// A stray indented line makes svnserve refuse the file. Dropping the blank line before it
// would make it the continuation of the new password instead.
TEST(Saveuser, KeepsTheBlankLineBeforeAStrayIndentedLine) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    // Both the empty line and the spaces-only line after alice must survive, although such lines
    // are dropped elsewhere. The usual empty line at the end is still added.
    installation.write("conf/passwd", "[users]\r\nalice = a\r\n\r\n  \r\n  stray\r\nbob = b\r\n");
    ASSERT_TRUE(saveuser("alice", "new", ""));
    EXPECT_EQ(installation.read("conf/passwd"),
              "[users]\r\nalice = new\r\n\r\n  \r\n  stray\r\nbob = b\r\n\r\n");
    // Continuation lines are joined to the value with a space, so without the blank lines this
    // would read "new stray".
    EXPECT_EQ(getpassword("alice"), "new");
    // Still refused, so reported again.
    ASSERT_EQ(recorder.messages.size(), 1u);
    // The save returned true, so this message is a notice about the file's state and carries a
    // different title from the one expectfileerror expects for a failed call.
    EXPECT_EQ(recorder.messages[0].title, "请注意");
}

// A byte-order mark counts only at the very start: dropping the blank line before it would
// make it the file's mark, and harry a user that svnserve lets in.
TEST(Saveuser, KeepsTheBlankLineBeforeAByteOrderMarkThatIsNoMark) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    // The mark stands on the second line, so that line is no [users] header and harry belongs to
    // no section. Saving carol therefore finds no [users] section and appends one at the end.
    installation.write("conf/passwd", "\r\n\xEF\xBB\xBF[users]\r\nharry = x\r\n");
    ASSERT_TRUE(saveuser("carol", "pw", ""));
    EXPECT_EQ(installation.read("conf/passwd"),
              "\r\n\xEF\xBB\xBF[users]\r\nharry = x\r\n[users]\r\ncarol = pw\r\n\r\n");
    // Reads the rewritten file back. Had the leading blank line been dropped, the first header
    // would count and harry would be listed too.
    EXPECT_EQ(listusers(), std::vector<std::string>{"carol"});
}

}  // namespace
}  // namespace orvane
