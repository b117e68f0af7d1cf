// What the service managers answer, read as the service's state.
#include <gtest/gtest.h>

#include <string>

#include "tools/servicequery.h"

namespace orvane {
namespace {

// Feeds ready-made answers, each an exit code, the output text and a timed-out flag, to the two
// functions that turn them into a service state, and compares the results. One function reads the
// text for its state line, the other goes by the unit file and the exit code. The running answer
// below serves two rows: as a plain success, and with the flag set, where the flag outweighs the
// text.
const char* const running =
    "\r\nSERVICE_NAME: orvane_n \r\n"
    "        TYPE               : 10  WIN32_OWN_PROCESS  \r\n"
    "        STATE              : 4  RUNNING \r\n"
    "                                (STOPPABLE, NOT_PAUSABLE, IGNORES_SHUTDOWN)\r\n"
    "        WIN32_EXIT_CODE    : 0  (0x0)\r\n";

// A state number of exactly 4 means Running; 1, 2 and 41 give Stopped. Without a state line the
// exit code decides: 0 gives Stopped, while 1, 5 and 1060 give NotInstalled.
TEST(Statefromsc, TheStateLineDecides) {
    const struct {
        const char* what;
        Answer answer;
        ServiceState state;
    } cases[] = {
        {"running", {0, running, false}, ServiceState::Running},
        {"stopped",
         {0, "SERVICE_NAME: orvane_n\n        STATE              : 1  STOPPED\n", false},
         ServiceState::Stopped},
        {"starting",
         {0, "        STATE              : 2  START_PENDING\r\n", false},
         ServiceState::Stopped},
        {"no such service",
         {1060, "[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\r\n", false},
         ServiceState::NotInstalled},
        {"no answer in time", {-1, running, true}, ServiceState::Stopped},
        {"a failure without a state",
         {5, "[SC] OpenSCManager FAILED 5:\r\n", false},
         ServiceState::NotInstalled},
        {"Wine's answer for no such service", {1, "", false}, ServiceState::NotInstalled},
        {"a success without a state",
         {0, "SERVICE_NAME: orvane_n\r\n", false},
         ServiceState::Stopped},
        {"a number that only begins with 4",
         {0, "  STATE : 41  ODD\r\n", false},
         ServiceState::Stopped},
        {"tabs and no line end", {0, "\tSTATE\t:\t4  RUNNING", false}, ServiceState::Running},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(statefromsc(c.answer), c.state);
    }
}

// A missing unit file (false) wins even over exit code 0 with "active".
TEST(Statefromsystemd, TheUnitFileThenTheExitCode) {
    EXPECT_EQ(statefromsystemd(false, {0, "active\n", false}), ServiceState::NotInstalled);
    EXPECT_EQ(statefromsystemd(true, {0, "active\n", false}), ServiceState::Running);
    EXPECT_EQ(statefromsystemd(true, {3, "inactive\n", false}), ServiceState::Stopped);
    EXPECT_EQ(statefromsystemd(true, {-1, "", true}), ServiceState::Stopped);
}

}  // namespace
}  // namespace orvane
