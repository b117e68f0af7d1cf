// A repository that svnadmin made, as svnserve serves it before and after the fixes: its own
// settings let anyone read and no user of the program log in; the fixed one serves the
// program's users by their rules, and nobody else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/authz.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"
#include "support/svnserver.h"
#include "support/testsupport.h"
#include "tools/health.h"

namespace orvane {
namespace {

using test::runsvn;

bool reads(const std::string& url, const std::string& user = {}, const std::string& password = {}) {
    return runsvn({"ls", url}, user, password).exitcode == 0;
}

TEST(HealthSvnserve, ATakenOverRepositoryServesAnonymousUsersUntilItIsFixed) {
    test::TempInstallation installation;
    test::MessageRecorder recorder;
    installation.write("conf/passwd", test::readbytes(ORVANE_TEMPLATE_DIR "/passwd"));
    installation.write("conf/authz", "");
    installation.write("conf/svnserve.conf", test::readbytes(ORVANE_TEMPLATE_DIR "/svnserve.conf"));
    ASSERT_TRUE(saveuser("harry", "harrypw", ""));
    ASSERT_TRUE(saveuser("sally", "sallypw", ""));
    test::createrepository(installation.path("backupsys/svnroot/existing"));

    const auto problems = checkrepositories();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].problem, Problem::NoSection);
    EXPECT_EQ(problems[1].problem, Problem::OwnSettings);
    EXPECT_EQ(problems[2].problem, Problem::AnonymousAccess);
    for (const auto& problem : problems) EXPECT_EQ(problem.item, "existing");

    test::SvnServer server(installation.path("backupsys/svnroot"));
    const std::string url = server.url("existing");
    EXPECT_TRUE(reads(url));  // anyone, without a name
    EXPECT_EQ(listitems(), std::vector<std::string>{});

    for (const auto& problem : problems) EXPECT_TRUE(fixrepository(problem));
    EXPECT_TRUE(checkrepositories().empty());
    EXPECT_EQ(listitems(), std::vector<std::string>{"existing"});
    ASSERT_TRUE(saveitemsection("existing", "[existing:/]\r\nharry = r\r\n"));

    EXPECT_FALSE(reads(url));
    EXPECT_TRUE(reads(url, "harry", "harrypw"));
    EXPECT_FALSE(reads(url, "sally", "sallypw"));
    EXPECT_NE(runsvn({"mkdir", "-m", "read only", url + "/x"}, "harry", "harrypw").exitcode, 0);
    EXPECT_TRUE(recorder.messages.empty());
}

}  // namespace
}  // namespace orvane
