#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/testsupport.h"
#include "tools/doubles.h"

namespace orvane::test {

// A temporary installation whose systemctl is the given stand-in script, which logs its calls
// to `log`, and whose user units go to the folder `units`.
struct SystemctlTest : ::testing::Test {
    TempInstallation installation;
    MessageRecorder recorder;
    std::string units = installation.path("units");
    std::string unit = units + "/orvane_n.service";
    std::string log = installation.path("systemctl.log");
    ScopedEnvironment unitfolder{"ORVANE_SYSTEMD_UNIT_DIR", units};
    ScopedEnvironment program{"ORVANE_SYSTEMCTL", installation.path("systemctl")};
    ScopedEnvironment logfile{"SYSTEMCTL_LOG", log};

    explicit SystemctlTest(const char* script) {
        writescript(installation.path("systemctl"), script);
    }
};

}  // namespace orvane::test
