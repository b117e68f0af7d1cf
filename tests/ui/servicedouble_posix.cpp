/*
 * Puts a logging script in place of systemctl through two environment variables, then judges
 * installation and removal by the unit file on disk together with the calls logged.
 */
#include <QFile>

#include "servicedouble.h"

namespace orvane::uitest {

ServiceDouble::ServiceDouble(const test::TempInstallation& installation)
    : installation_(installation) {
    const std::string log = installation.path("systemctl.log");
    const std::string systemctl = installation.path("systemctl");
    // Exits 0 whatever the arguments, so a start counts as successful and the plain success
    // message is expected.
    installation.write("systemctl", "#!/bin/sh\necho \"$*\" >> '" + log + "'\nexit 0\n");
    QFile::setPermissions(QString::fromStdString(systemctl),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ORVANE_SYSTEMCTL", QByteArray::fromStdString(systemctl));
    qputenv("ORVANE_SYSTEMD_UNIT_DIR", QByteArray::fromStdString(installation.path("units")));
}

// Unsets the variables without restoring earlier values, so lifetimes of two such objects must not
// overlap.
ServiceDouble::~ServiceDouble() {
    qunsetenv("ORVANE_SYSTEMCTL");
    qunsetenv("ORVANE_SYSTEMD_UNIT_DIR");
}

QString ServiceDouble::installedmessage() const {
    return QString::fromUtf8("服务安装成功！");
}

bool ServiceDouble::installed() const {
    // The log only grows, so an earlier start line outlives a removal; the unit file shows the
    // present state. Matching a substring also accepts "--user start orvane_n.service".
    return QFile::exists(QString::fromStdString(installation_.path("units/orvane_n.service"))) &&
           installation_.read("systemctl.log").find("start orvane_n.service") != std::string::npos;
}

bool ServiceDouble::removed() const {
    return !QFile::exists(QString::fromStdString(installation_.path("units/orvane_n.service"))) &&
           installation_.read("systemctl.log").find("stop orvane_n.service") != std::string::npos;
}

}  // namespace orvane::uitest
