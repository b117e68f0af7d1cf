// Rewrites and appends that fail part-way leave the old file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "config/edit.h"
#include "config/filelock.h"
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

// A replacement given a head start ends with exactly the new content and no sibling beside it,
// whether the head start is taken over, dropped after wrong bytes, meant for a file that another
// program replaced meanwhile, or given nothing.
TEST(Replace, AHeadStartEndsAsTheWholeContentWhateverBecameOfIt) {
    const std::string content = "[users]\r\n" + std::string(2000, 'a') + " = pw\r\n";
    const struct {
        const char* what;
        std::function<void(detail::HeadStart&)> before;
    } cases[] = {
        {"taken over",
         [&](detail::HeadStart& start) {
             start.write(content.substr(0, 1000));
             start.write(content.substr(1000, 5));
         }},
        {"dropped after wrong bytes",
         [](detail::HeadStart& start) {
             start.write("[wrong]\r\n");
             start.drop();
             start.write("[more]\r\n");  // taken no more
         }},
        {"the file replaced meanwhile",
         [&](detail::HeadStart& start) {
             start.write(content.substr(0, 1000));
             test::writebytes(PasswdPath + ".other", "[users]\r\n");
             std::filesystem::rename(PasswdPath + ".other", PasswdPath);
         }},
        {"given nothing", [](detail::HeadStart&) {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        test::TempInstallation installation;
        installation.write("conf/passwd", "old\r\n");
        FileLock lock(PasswdPath);
        detail::HeadStart start(PasswdPath);
        each.before(start);
        test::ReplaceWatch watch;
        detail::replacecontent(PasswdPath, content, nullptr, &start);
        EXPECT_EQ(watch.synced(), 1);
        EXPECT_EQ(installation.read("conf/passwd"), content);
        EXPECT_EQ(folderlisting(installation.path("conf")),
                  (std::vector<std::string>{"passwd", "passwd.lock"}));
    }
}

// A head start that cannot begin changes nothing about the replacement: it fails as it would
// without one, and a head start that is not used leaves nothing behind.
TEST(Replace, AHeadStartThatCannotBeginLeavesTheFailureToTheReplacement) {
    test::TempInstallation installation;
    const std::string missing = installation.path("conf/missing/passwd");
    auto failure = [&](detail::HeadStart* start) {
        try {
            detail::replacecontent(missing, "[users]\r\n", nullptr, start);
        } catch (const FileError& error) {
            return std::string(error.what());
        }
        return std::string("no failure");
    };
    detail::HeadStart start(missing);
    start.write("[users]\r\n");
    EXPECT_EQ(start.written(), 0u);
    EXPECT_EQ(failure(&start), failure(nullptr));
    {
        installation.write("conf/authz", "old\r\n");
        FileLock lock(AuthzPath);
        detail::HeadStart unused(AuthzPath);
        unused.write("new");
    }
    EXPECT_EQ(installation.read("conf/authz"), "old\r\n");
    EXPECT_EQ(test::temporariesof(installation.path("conf"), "authz"), 0);
}

// An edit writes what its change returned, whatever the rebuild made on the way had handed over
// to the replacement already, and leaves no sibling when it writes nothing.
TEST(Edit, WritesWhatTheChangeReturnedWhateverItsRebuildHandedOver) {
    const std::string old = "[users]\r\nalice = a\r\nbob = b\r\ncarol = c\r\n";
    // The rebuild every change makes first: the whole file kept, a line added.
    auto rebuilt = [](std::string_view content) {
        Rebuild output(content);
        output.keep(content);
        output.add("dave = d");
        return output.finish();
    };
    const struct {
        const char* what;
        std::function<std::string(std::string_view)> change;
        std::string expected;
    } cases[] = {
        {"the rebuild's result", rebuilt,
         "[users]\r\nalice = a\r\nbob = b\r\ncarol = c\r\ndave = d\r\n\r\n"},
        {"another text",
         [&](std::string_view content) {
             rebuilt(content);
             return std::string("[users]\r\nerin = e\r\n");
         },
         "[users]\r\nerin = e\r\n"},
        // Editors never change a rebuild's result in place (the check of the result relies on
        // that too); one that goes on from it makes another string.
        {"the rebuild's result and more",
         [&](std::string_view content) { return rebuilt(content) + "erin = e\r\n"; },
         "[users]\r\nalice = a\r\nbob = b\r\ncarol = c\r\ndave = d\r\n\r\nerin = e\r\n"},
        {"the old content",
         [&](std::string_view content) {
             rebuilt(content);
             return std::string(content);
         },
         old},
        {"a failure",
         [&](std::string_view content) -> std::string {
             rebuilt(content);
             throw FileError("no change");
         },
         old},
    };
    test::EarlyHandover early;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        test::TempInstallation installation;
        installation.write("conf/passwd", old);
        try {
            editfile(PasswdPath, FileKind::Passwd, each.change);
        } catch (const FileError&) {
        }
        EXPECT_EQ(installation.read("conf/passwd"), each.expected);
        EXPECT_EQ(test::temporariesof(installation.path("conf"), "passwd"), 0);
    }
}

}  // namespace
}  // namespace orvane
