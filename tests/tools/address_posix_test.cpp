// The host name in the checkout address is the one the system reports to everyone.
#include <gtest/gtest.h>

#include <string>

#include "support/svnserver.h"
#include "tools/repository.h"

namespace orvane {
namespace {

TEST(Checkoutaddress, NamesTheHostAsUnameDoes) {
    const auto result = test::runtool({"uname", "-n"});
    ASSERT_EQ(result.exitcode, 0);
    std::string host = result.output;
    while (!host.empty() && (host.back() == '\n' || host.back() == '\r')) host.pop_back();
    EXPECT_EQ(checkoutaddress("demo"), "svn://" + host + "/demo");
}

}  // namespace
}  // namespace orvane
