// The address clients check a repository out from.
#include <gtest/gtest.h>

#include <string>

#include "tools/hostname.h"
#include "tools/repository.h"

namespace orvane {
namespace {

TEST(Checkoutaddress, IsTheSvnUrlOfThisMachineAndTheRepository) {
    const std::string host = hostname();
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host.find_first_of("/\\ \r\n"), std::string::npos) << host;
    EXPECT_EQ(checkoutaddress("demo"), "svn://" + host + "/demo");
    EXPECT_EQ(checkoutaddress("Proj1"), "svn://" + host + "/Proj1");
}

}  // namespace
}  // namespace orvane
