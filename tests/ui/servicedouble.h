#pragma once

#include <QString>

#include "support/testsupport.h"

// Where the main window's service buttons can be watched, one binding per platform: on Linux a
// stand-in systemctl that logs its calls and a unit folder of the installation's own; on
// Windows the service manager of Wine's prefix, which holds one service of the name at a time
// (the tests that use it take turns). No svnserve is installed, so on Windows the service does
// not start.
namespace orvane::uitest {

class ServiceDouble {
public:
    explicit ServiceDouble(const test::TempInstallation& installation);
    ~ServiceDouble();
    ServiceDouble(const ServiceDouble&) = delete;
    ServiceDouble& operator=(const ServiceDouble&) = delete;

    // The installation button's message.
    QString installedmessage() const;
    // The service is registered with the installation's svnserve, and was asked to start.
    bool installed() const;
    // The service was asked to stop and is registered no more.
    bool removed() const;

private:
    const test::TempInstallation& installation_;
};

}  // namespace orvane::uitest
