// Creating and removing repositories with Debian's real svnadmin and rm.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/installation.h"
#include "config/messages.h"
#include "support/svnserver.h"
#include "support/testsupport.h"
#include "tools/doubles.h"
#include "tools/repository.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Runs createitem and deleteitem inside temporary installations and checks what is left behind:
// the bytes of the access file, the repository folder, the staging folder, and the order of
// messages and refreshes. An Installation supplies the access file and the template, and Events
// collects messages and readnode calls in one list, so their order can be compared as a whole. The
// message handler and paths such as AuthzPath are shared state outside the test objects, so the
// order in which these objects are made and destroyed matters. Some tests let the real tools work;
// others put shell scripts in their place to log calls or to fail on purpose.
const std::string existing = "[old:/]\r\nalice = rw\r\n";
const std::string goodtemplate = "[general]\r\nanon-access = none\r\n";

// Messages and refreshes in the order they happen.
class Events {
public:
    // The handler keeps a pointer to this object, so the object has to stay where it is while it
    // is registered. Text and filebytes are joined into one entry; a test that needs them apart
    // uses a MessageRecorder.
    Events() {
        setmessagehandler([this](const Message& message) {
            EXPECT_EQ(message.title, "提示");
            EXPECT_EQ(message.icon, Icon::Information);
            happened.push_back("message " + message.text + message.filebytes);
        });
    }
    // Without this, a later message would be pushed into a vector that no longer exists.
    ~Events() { setmessagehandler(nullptr); }
    // The callback also points back to this object and must not outlive it. Its result is what the
    // caller sees as the outcome of the refresh; false stands for a refresh that failed.
    std::function<bool()> readnode(bool result = true) {
        return [this, result] {
            happened.push_back("readnode");
            return result;
        };
    }
    std::vector<std::string> happened;
};

using Happened = std::vector<std::string>;

struct Installation : test::TempInstallation {
    Installation() {
        write("conf/authz", existing);
        write("conf/svnserve.conf", goodtemplate);
    }
    std::string repository(const std::string& name) const {
        return path("backupsys/svnroot/" + name);
    }
    // Both entries are required, so a plain folder of that name, with or without other files in
    // it, does not count as a repository.
    bool isrepository(const std::string& name) const {
        return test::exists(repository(name) + "/format") && test::exists(repository(name) + "/db");
    }
};

// `bytes` is the template as it lies in conf, `copied` the file expected in the new repository.
struct TemplateCase {
    const char* what;
    std::string bytes, copied;
};

// The template is copied line by line, not byte by byte: a line ends at LF and is written back
// with CR LF. So "a\rb\nc\r\n" becomes "a\rb\r\nc\r\n", with the CR inside the first line kept,
// and a last line without an end gains one. An empty template gives an empty file, not a single
// blank line.
TEST(CreateItem, MakesTheRepositoryAppendsOneHeaderAndCopiesTheTemplate) {
    const std::vector<TemplateCase> cases = {
        {"ends with CR LF", goodtemplate, goodtemplate},
        {"blank lines kept", "[general]\r\n\r\n   \r\n\r\nrealm = R\r\n",
         "[general]\r\n\r\n   \r\n\r\nrealm = R\r\n"},
        {"last line without line end", "[general]\r\nrealm = R", "[general]\r\nrealm = R\r\n"},
        {"LF ends a line, a lone CR does not", "a\rb\nc\r\n", "a\rb\r\nc\r\n"},
        {"empty", "", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // A new installation for each row, because a second "demo" in the same one would be
        // refused as an existing folder.
        Installation installation;
        installation.write("conf/svnserve.conf", each.bytes);
        Events events;
        EXPECT_TRUE(createitem("demo", events.readnode()));
        EXPECT_TRUE(installation.isrepository("demo"));
        EXPECT_EQ(installation.read("conf/authz"), existing + "[demo:/]\r\n");
        EXPECT_EQ(installation.read("backupsys/svnroot/demo/conf/svnserve.conf"), each.copied);
        // Creation tells first and refreshes afterwards; deletion does it the other way round.
        // Comparing the whole list also catches a second message or refresh.
        EXPECT_EQ(events.happened, (Happened{"message 创建库成功！", "readnode"}));
    }
}

TEST(CreateItem, HeaderGetsALineOfItsOwn) {
    Installation installation;
    // The last line has no line end here. Appending the header as it is would give "alice =
    // rw[demo:/]", which spoils the entry and loses the section, so a CR LF has to go in between.
    installation.write("conf/authz", "[old:/]\r\nalice = rw");
    Events events;
    EXPECT_TRUE(createitem("demo", events.readnode()));
    EXPECT_EQ(installation.read("conf/authz"), "[old:/]\r\nalice = rw\r\n[demo:/]\r\n");
}

TEST(CreateItem, ExistingFolderIsNamedAndStaysAsItWas) {
    Installation installation;
    // An ordinary folder, not a repository: its mere existence is enough for the refusal, and
    // svnadmin must not fill it.
    fs::create_directories(installation.repository("demo"));
    installation.write("backupsys/svnroot/demo/notes.txt", "mine\r\n");
    Events events;
    EXPECT_FALSE(createitem("demo", events.readnode()));
    EXPECT_EQ(events.happened, (Happened{"message 创建库失败！\r\n"
                                         "这个库的文件夹已经存在：\r\n" +
                                         installation.repository("demo")}));
    EXPECT_EQ(installation.read("conf/authz"), existing);
    EXPECT_EQ(installation.read("backupsys/svnroot/demo/notes.txt"), "mine\r\n");
    EXPECT_FALSE(installation.isrepository("demo"));
}

TEST(CreateItem, UnreadableTemplateUndoesTheCreation) {
    // The lambdas capture nothing, so they convert to plain function pointers. They run after the
    // constructor has written the template, which they then replace or remove.
    const std::vector<std::pair<const char*, void (*)(const Installation&)>> cases = {
        {"a folder in its place",
         [](const Installation& i) {
             fs::remove(i.path("conf/svnserve.conf"));
             fs::create_directory(i.path("conf/svnserve.conf"));
         }},
        {"missing", [](const Installation& i) { fs::remove(i.path("conf/svnserve.conf")); }},
    };
    for (const auto& [what, spoil] : cases) {
        SCOPED_TRACE(what);
        Installation installation;
        spoil(installation);
        Events events;
        // Made after `events`, so the messages arrive here, where text and filebytes can be
        // checked separately.
        test::MessageRecorder recorder;
        EXPECT_FALSE(createitem("demo", events.readnode()));
        // The failure, then the template's path and the system's (or the program's) reason.
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text, "创建库失败！\r\n无法复制配置模板：\r\n");
        const std::string source = installation.path("conf/svnserve.conf");
        // rfind with position 0 matches at the very start or not at all, so this is a prefix test.
        // The reason after the path differs between the two rows; the next check asks merely that
        // there is one.
        EXPECT_EQ(recorder.messages[0].filebytes.rfind(source, 0), 0u);
        EXPECT_GT(recorder.messages[0].filebytes.size(), source.size());
        EXPECT_FALSE(test::exists(installation.repository("demo")));
        EXPECT_FALSE(test::exists(installation.path("backupsys/staging")));
        EXPECT_EQ(installation.read("conf/authz"), existing);
    }
}

TEST(CreateItem, AccessFileThatCannotBeWrittenUndoesTheCreation) {
    Installation installation;
    // A folder where the access file should be: it can be neither read nor replaced.
    fs::create_directory(installation.path("conf/authzfolder"));
    // createitem takes the access file from this global, so pointing it at the folder is enough to
    // make the step fail.
    AuthzPath = installation.path("conf/authzfolder");
    Events events;
    test::MessageRecorder recorder;
    EXPECT_FALSE(createitem("demo", events.readnode()));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "创建库失败！\r\n无法把新库加入访问权限文件：\r\n");
    EXPECT_EQ(recorder.messages[0].filebytes,
              AuthzPath + "：这不是普通文件，而是文件夹，程序不读取也不替换它");
    // The section is added after the repository has been renamed into the root, so undoing has to
    // take it out of there as well as clear the staging folder.
    EXPECT_FALSE(test::exists(installation.repository("demo")));
    EXPECT_FALSE(test::exists(installation.path("backupsys/staging")));
    EXPECT_TRUE(fs::is_directory(AuthzPath));
}

// A logging stand-in for svnadmin below AppPath and for rm on PATH shows whether any ran.
struct LoggedTools : Installation {
    // The base is built before the member, so path() can already be used here. fakebin comes first
    // on PATH and its rm is found before the real one, while the system folders stay reachable for
    // other commands.
    LoggedTools() : searchpath("PATH", path("fakebin") + ":/usr/bin:/bin") {
        fs::create_directories(path("backupsys/svn/bin"));
        fs::create_directories(path("fakebin"));
        // `$*` joins the arguments with spaces, so a run leaves one line in the log. The scripts
        // do nothing else and end with exit code 0: to the caller the tool has succeeded, although
        // no folder was made or removed.
        test::writescript(path("backupsys/svn/bin/svnadmin"),
                          "echo \"svnadmin $*\" >> '" + log() + "'\n");
        test::writescript(path("fakebin/rm"), "echo \"rm $*\" >> '" + log() + "'\n");
    }
    std::string log() const { return path("tools.log"); }
    test::ScopedEnvironment searchpath;
};

// Creation accepts ASCII letters and nothing else, so even "a1" is refused, although deletion
// takes a name such as "proj1". The \x bytes are UTF-8 letters outside ASCII, and "a\r\n" checks
// that a trailing line end is not overlooked.
const std::vector<std::string> refusednames = {
    "a/b", "..", ".", "a\"b", "", "caf\xc3\xa9", "\xc3\x84", "a b", "a1", "a\\b", "-rf", "a\r\n"};

TEST(CreateItem, NameOtherThanAsciiLettersRunsNothing) {
    for (const auto& name : refusednames) {
        SCOPED_TRACE("[" + name + "]");
        LoggedTools installation;
        Events events;
        EXPECT_FALSE(createitem(name, events.readnode()));
        // The refusal, and why.
        EXPECT_EQ(
            events.happened,
            (Happened{name.empty()
                          ? "message 创建库失败！\r\n库名不能为空。"
                          : "message 创建库失败！\r\n库名只能由英文字母（A–Z、a–z）组成，不能是："
                            "\r\n" +
                                name}));
        EXPECT_TRUE(test::loglines(installation.log()).empty());
        EXPECT_EQ(installation.read("conf/authz"), existing);
    }
    // The stand-in is the one that would have run (it makes no folder, so the creation is undone).
    LoggedTools installation;
    Events events;
    createitem("Good", events.readnode());
    // In a folder of its own below the staging folder, never below the repository root.
    const auto ran = test::loglines(installation.log());
    ASSERT_FALSE(ran.empty());
    const std::string prefix =
        "svnadmin create --fs-type fsfs " + installation.path("backupsys/staging/");
    EXPECT_EQ(ran.front().rfind(prefix, 0), 0u) << ran.front();
    // Between the prefix and "/Good" lies a folder name of exactly 8 characters, as in
    // staging/ab12cd34/Good. The name itself changes, so its length is checked instead.
    EXPECT_EQ(ran.front().size(), prefix.size() + 8 + std::string("/Good").size()) << ran.front();
    EXPECT_EQ(ran.front().substr(ran.front().size() - 5), "/Good");
}

// Any name a repository can be listed under may be removed; nothing that names another folder
// or reads as an option.
TEST(DeleteItem, NameThatIsNoPlainFolderNameRunsNothing) {
    // Compared with creation, digits, '-', '_' and '.' are allowed inside a name, but a leading
    // '.' or '-' is not: "v1.0" and "_x" pass below, while ".git" and "-rf" fail.
    const std::vector<std::string> refused = {"a/b", "..",          ".",        ".git", "a\"b",
                                              "",    "caf\xc3\xa9", "\xc3\x84", "a b",  "a\\b",
                                              "-rf", "a:b",         "a\r\n"};
    for (const auto& name : refused) {
        SCOPED_TRACE("[" + name + "]");
        LoggedTools installation;
        Events events;
        deleteitem(name, events.readnode());
        EXPECT_EQ(events.happened,
                  (Happened{"message 库移除失败！\r\n库名不能用作文件夹名：\r\n" + name}));
        EXPECT_TRUE(test::loglines(installation.log()).empty());
        EXPECT_EQ(installation.read("conf/authz"), existing);
        EXPECT_TRUE(fs::is_directory(installation.path("backupsys/svnroot")));
    }
    for (const std::string name : {"Good", "proj1", "web-app_2", "v1.0", "_x"}) {
        SCOPED_TRACE(name);
        LoggedTools installation;
        Events events;
        deleteitem(name, events.readnode());
        // The log must hold this one line and nothing more. `--` ends rm's options, so what
        // follows is taken as a path. None of these folders exists, which shows that rm is run
        // without looking for the folder first.
        EXPECT_EQ(test::loglines(installation.log()),
                  (std::vector<std::string>{"rm -rf -- " + installation.repository(name)}));
    }
}

TEST(DeleteItem, RemovesFolderAndSectionThenRefreshesThenTells) {
    Installation installation;
    {
        // The inner block ends the life of `setup` before the next Events is made. Its destructor
        // clears the handler no matter who set it, so a later end would silence the new object.
        Events setup;
        ASSERT_TRUE(createitem("demo", setup.readnode()));
        ASSERT_TRUE(createitem("other", setup.readnode()));
    }
    // Gives the two sections entries of their own, so that dropping "demo" has to take its header
    // and the lines below it, yet stop at "[other:/]".
    installation.write("conf/authz", existing + "[demo:/]\r\nbob = r\r\n[other:/]\r\nbob = rw\r\n");
    Events events;
    deleteitem("demo", events.readnode());
    EXPECT_EQ(events.happened, (Happened{"readnode", "message 库已经被移除！"}));
    EXPECT_FALSE(test::exists(installation.repository("demo")));
    EXPECT_TRUE(installation.isrepository("other"));
    // "[demo:/]" and "bob = r" are gone and the other sections keep their order. The rewritten
    // file ends with an additional empty line, which this comparison fixes byte for byte.
    EXPECT_EQ(installation.read("conf/authz"), existing + "[other:/]\r\nbob = rw\r\n\r\n");
}

TEST(DeleteItem, RefreshThatFailsEndsSilently) {
    Installation installation;
    {
        Events setup;
        ASSERT_TRUE(createitem("demo", setup.readnode()));
    }
    Events events;
    // The refresh comes after the removal, so a false result can hold back the closing message but
    // not bring the folder back.
    deleteitem("demo", events.readnode(false));
    EXPECT_EQ(events.happened, (Happened{"readnode"}));
    EXPECT_FALSE(test::exists(installation.repository("demo")));
}

TEST(DeleteItem, SectionThatCannotBeDroppedStillEndsWithTheMessage) {
    Installation installation;
    {
        Events setup;
        ASSERT_TRUE(createitem("demo", setup.readnode()));
    }
    fs::create_directory(installation.path("conf/authzfolder"));
    // Switched after the creation, which needed a writable access file. Unlike createitem,
    // deleteitem does not stop when this file cannot be changed: the refresh and the success
    // message still follow.
    AuthzPath = installation.path("conf/authzfolder");
    Events events;
    deleteitem("demo", events.readnode());
    EXPECT_EQ(events.happened, (Happened{"readnode", "message 库已经被移除！"}));
    EXPECT_FALSE(test::exists(installation.repository("demo")));
}

// Makes a file undeletable even for root while it lives.
class Undeletable {
public:
    // First tries the immutable flag, which binds root too but needs privileges and a file system
    // that supports it. Otherwise the parent folder loses its write permission, since deleting a
    // file needs write access to its folder. Root is not held back by permission bits, so for root
    // the second way is not tried and made() stays false. The path is put in single quotes for the
    // shell and must not contain one itself.
    explicit Undeletable(const std::string& file) : file_(file) {
        made_ = std::system(("chattr +i '" + file_ + "' 2>/dev/null").c_str()) == 0;
        if (!made_ && geteuid() != 0) {
            folder_ = fs::path(file_).parent_path().string();
            made_ = chmod(folder_.c_str(), 0555) == 0;
        }
    }
    // Has to run before the temporary installation is cleared away, so the object must be declared
    // after the Installation; locals are destroyed in reverse order.
    ~Undeletable() {
        if (!made_) return;
        if (folder_.empty())
            std::system(("chattr -i '" + file_ + "'").c_str());
        else
            chmod(folder_.c_str(), 0755);
    }
    // A copy would lift the protection at its own end while the first object still counts on it.
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;
    bool made() const { return made_; }

private:
    // `folder_` stays empty when chattr did the work; the destructor chooses by it which of the
    // two ways to undo.
    std::string file_, folder_;
    bool made_ = false;
};

TEST(DeleteItem, FailingRemovalLeavesFolderAndSection) {
    Installation installation;
    {
        Events setup;
        ASSERT_TRUE(createitem("demo", setup.readnode()));
    }
    const std::string authz = installation.read("conf/authz");
    // One file that cannot go is enough to make rm fail and keep the folder. Other content may
    // already have been deleted by then, so the test asks for this file alone.
    Undeletable keep(installation.repository("demo") + "/format");
    if (!keep.made()) GTEST_SKIP() << "cannot make a file undeletable here";
    Events events;
    deleteitem("demo", events.readnode());
    // rm's own reason on the next line.
    ASSERT_EQ(events.happened.size(), 1u);
    const std::string reason = "message 库移除失败！\r\nrm: ";
    // Only the start and the path are compared, because the rest is rm's own wording.
    EXPECT_EQ(events.happened[0].rfind(reason, 0), 0u) << events.happened[0];
    EXPECT_NE(events.happened[0].find(installation.repository("demo")), std::string::npos);
    EXPECT_TRUE(test::exists(installation.repository("demo") + "/format"));
    EXPECT_EQ(installation.read("conf/authz"), authz);
}

TEST(DeleteItem, RemovalThatCannotStartEndsWithoutAWord) {
    Installation installation;
    {
        Events setup;
        ASSERT_TRUE(createitem("demo", setup.readnode()));
    }
    const std::string authz = installation.read("conf/authz");
    // The conf folder holds no rm, so the command cannot even start. PATH changes after the setup,
    // which still has to find svnadmin. In contrast to an rm that runs and fails, this gives
    // neither a message nor a refresh, and the section stays.
    test::ScopedEnvironment path("PATH", installation.path("conf"));
    Events events;
    deleteitem("demo", events.readnode());
    EXPECT_TRUE(events.happened.empty());
    EXPECT_TRUE(installation.isrepository("demo"));
    EXPECT_EQ(installation.read("conf/authz"), authz);
}

TEST(CreateItem, SvnadminThatCannotStartFails) {
    Installation installation;
    // With no svnadmin in the installation and none on this PATH, creation has nothing to start.
    // The message names the path below the installation.
    test::ScopedEnvironment path("PATH", installation.path("conf"));
    Events events;
    EXPECT_FALSE(createitem("demo", events.readnode()));
    EXPECT_EQ(events.happened, (Happened{"message 创建库失败！\r\n无法启动 svnadmin：\r\n" +
                                         installation.path("backupsys/svn/bin/svnadmin") + ": " +
                                         std::strerror(ENOENT)}));
    EXPECT_EQ(installation.read("conf/authz"), existing);
    EXPECT_FALSE(test::exists(installation.path("backupsys/staging")));
}

// A name longer than a folder name can be is refused with the limit; the longest one works.
TEST(CreateItem, OverLongNameIsRefusedWithTheLimit) {
    {
        LoggedTools installation;
        Events events;
        // 300 letters satisfy the rule on characters, so the length alone is the cause of this
        // refusal, and it comes before a tool is run.
        EXPECT_FALSE(createitem(std::string(300, 'a'), events.readnode()));
        EXPECT_EQ(events.happened,
                  (Happened{"message 创建库失败！\r\n库名太长：最多 255 个字母，这个有 300 个。"}));
        EXPECT_TRUE(test::loglines(installation.log()).empty());
        EXPECT_EQ(installation.read("conf/authz"), existing);
    }
    Installation installation;
    Events events;
    // 255 bytes is the usual limit for one name on Linux file systems. The name is also used in
    // full below the staging folder, so nothing could be appended to it there without breaking
    // this case.
    const std::string longest(255, 'b');
    EXPECT_TRUE(createitem(longest, events.readnode()));
    EXPECT_TRUE(installation.isrepository(longest));
    EXPECT_EQ(installation.read("conf/authz"), existing + "[" + longest + ":/]\r\n");
}

// svnadmin's own error output is the reason; without any, its exit code is.
TEST(CreateItem, FailingSvnadminGivesItsOwnReason) {
    // The command is `create --fs-type fsfs <folder>`, so `$4` in a script is the folder to
    // create. Of the error output just the final line end is dropped: "a\nsvnadmin: b\r\n" keeps
    // its inner LF and loses the CR LF. A tool killed by a signal is reported as 128 plus the
    // signal number, so SIGKILL, 9, gives 137.
    const struct {
        const char* what;
        std::string script, reason;
    } cases[] = {
        {"its error output",
         "echo \"svnadmin: E000028: Can't create directory '$4': No space left on device\" >&2; "
         "exit 1",
         "svnadmin: E000028: Can't create directory '$4': No space left on device"},
        {"several lines, the last line end dropped",
         "printf 'svnadmin: a\\nsvnadmin: b\\r\\n' >&2; exit 1", "svnadmin: a\nsvnadmin: b"},
        {"nothing said", "exit 3", "exit code 3"},
        {"killed", "kill -KILL $$", "exit code 137"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation installation;
        // The script put here first makes part of a repository and then fails, so there is
        // something to clean up. Without a fourth argument it leaves with code 9, which matches no
        // row, instead of writing to "/conf".
        fs::create_directories(installation.path("backupsys/svn/bin"));
        // What it made so far goes with it.
        test::writescript(
            installation.path("backupsys/svn/bin/svnadmin"),
            "[ -n \"$4\" ] || exit 9; mkdir -p \"$4/conf\"; echo half > \"$4/format\"; " +
                c.script + "\n");
        Events events;
        EXPECT_FALSE(createitem("demo", events.readnode()));
        ASSERT_EQ(events.happened.size(), 1u);
        const std::string head = "message 创建库失败！\r\nsvnadmin 报告：\r\n";
        ASSERT_EQ(events.happened[0].rfind(head, 0), 0u) << events.happened[0];
        const std::string reason = events.happened[0].substr(head.size());
        // A reason that contains `$4` cannot be compared whole, because the folder's 8 characters
        // are not known beforehand; its start up to the staging folder is checked instead.
        if (c.reason.find("$4") == std::string::npos) {
            EXPECT_EQ(reason, c.reason);
        } else {
            // The folder svnadmin was given is in the staging folder.
            EXPECT_EQ(reason.rfind("svnadmin: E000028: Can't create directory '" +
                                       installation.path("backupsys/staging/"),
                                   0),
                      0u)
                << reason << " | " << events.happened[0];
        }
        EXPECT_FALSE(test::exists(installation.repository("demo")));
        EXPECT_FALSE(test::exists(installation.path("backupsys/staging")));
        EXPECT_EQ(installation.read("conf/authz"), existing);
    }
}

// Nothing appears below the repository root before it is complete: svnadmin works in the
// staging folder, and the root holds the new repository only with the template's settings.
TEST(CreateItem, NothingReachesTheRootBeforeTheTemplate) {
    Installation installation;
    fs::create_directories(installation.path("backupsys/svn/bin"));
    const std::string log = installation.path("root.log");
    // Lists the root at the moment svnadmin is called, then hands over to the real tool. `ls -A`
    // prints nothing for an empty folder, so a line in the log would be something that reached the
    // root too early.
    test::writescript(
        installation.path("backupsys/svn/bin/svnadmin"),
        "ls -A '" + installation.repository("") + "' >> '" + log + "'; exec svnadmin \"$@\"\n");
    // The wrapper's own folder is not on this PATH, so its `exec svnadmin` finds the system's tool
    // and not itself.
    test::ScopedEnvironment path("PATH", "/usr/bin:/bin");
    Events events;
    ASSERT_TRUE(createitem("demo", events.readnode()));
    EXPECT_TRUE(test::loglines(log).empty());
    EXPECT_TRUE(installation.isrepository("demo"));
    EXPECT_EQ(installation.read("backupsys/svnroot/demo/conf/svnserve.conf"), goodtemplate);
    EXPECT_FALSE(test::exists(installation.path("backupsys/staging")));
}

// What killed creations leave in the staging folder goes with the next creation, whatever its
// name; the repository root is not touched.
TEST(CreateItem, LeftoversInTheStagingFolderGo) {
    Installation installation;
    fs::create_directories(installation.path("backupsys/staging/ab12cd34/old/db"));
    installation.write("backupsys/staging/ab12cd34/old/format", "5\n");
    installation.write("backupsys/staging/ab12cd34/old/conf.orvane-tmp-abc123", "x");
    fs::create_directories(installation.path("backupsys/staging/zz99zz99"));
    fs::create_directories(installation.repository("keep"));
    installation.write("backupsys/svnroot/keep/notes.txt", "mine\r\n");
    Events events;
    EXPECT_TRUE(createitem("demo", events.readnode()));
    // The staging folder itself goes too, not just the leftovers in it.
    EXPECT_FALSE(test::exists(installation.path("backupsys/staging")));
    EXPECT_EQ(installation.read("backupsys/svnroot/keep/notes.txt"), "mine\r\n");
    EXPECT_TRUE(installation.isrepository("demo"));
}

// A creation killed between its rename and its section: the next creation adds the section,
// and one of that very name reports the success it did not get to report.
TEST(CreateItem, CreationCutShortAfterItsRenameIsFinishedByTheNext) {
    for (const std::string next : {"other", "demo"}) {
        SCOPED_TRACE(next);
        Installation installation;
        test::createrepository(installation.repository("demo"));
        copytemplate("demo");
        fs::create_directories(installation.path("backupsys/staging/ab12cd34"));
        // The note holds the name of the folder below staging and, on the second line, the
        // repository's name. That ab12cd34 is empty while the root has "demo" shows that the
        // rename took place and only the section is still owed.
        installation.write("backupsys/staging/moving.orvane", "ab12cd34\ndemo");
        Events events;
        EXPECT_TRUE(createitem(next, events.readnode()));
        EXPECT_EQ(events.happened, (Happened{"message 创建库成功！", "readnode"}));
        // The owed section comes before the new one. When "demo" itself is asked for again, its
        // folder already exists, but the note turns the usual refusal into success, and the header
        // is added once, not twice.
        EXPECT_EQ(installation.read("conf/authz"),
                  existing + "[demo:/]\r\n" + (next == "demo" ? "" : "[other:/]\r\n"));
        EXPECT_TRUE(installation.isrepository(next));
        EXPECT_FALSE(test::exists(installation.path("backupsys/staging")));
    }
}

// A note of a creation that never got to its rename gives no section, also not to a folder
// of that name that somebody else made; the creation goes on as usual.
TEST(CreateItem, CreationCutShortBeforeItsRenameLeavesNoSection) {
    Installation installation;
    // Here the repository still lies below ab12cd34, so the rename never happened, although the
    // note reads the same as after a rename. The "demo" made in the root below therefore belongs
    // to someone else and must get no section.
    fs::create_directories(installation.path("backupsys/staging/ab12cd34/demo/conf"));
    installation.write("backupsys/staging/ab12cd34/demo/format", "5\n");
    installation.write("backupsys/staging/moving.orvane", "ab12cd34\ndemo");
    fs::create_directories(installation.repository("demo"));
    Events events;
    EXPECT_TRUE(createitem("other", events.readnode()));
    EXPECT_EQ(installation.read("conf/authz"), existing + "[other:/]\r\n");
    EXPECT_FALSE(test::exists(installation.path("backupsys/staging")));
    EXPECT_TRUE(fs::is_directory(installation.repository("demo")));
}

}  // namespace
}  // namespace orvane
