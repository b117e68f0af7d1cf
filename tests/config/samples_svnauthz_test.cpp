// Every access-file sample and every expected result beside it is a file that svnserve 1.14
// accepts, as Subversion's own svnauthz reads it: an expected result that the server would
// refuse would be no result worth asking for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/runner.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

TEST(ExistingFiles, SvnauthzAcceptsEveryAccessFileSampleAndResult) {
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ORVANE_FIXTURES) / "existing")) {
        const std::string name = entry.path().filename().string();
        if (name.find(".authz") == std::string::npos) continue;
        SCOPED_TRACE(name);
        ++checked;
        EXPECT_EQ(runhidden({"", {"svnauthz", "validate", entry.path().string()}}), 0);
    }
    EXPECT_GT(checked, 0) << "no access-file samples found";
}

}  // namespace
}  // namespace orvane
