#include <cerrno>
#include <cstring>

#include "platform.h"

namespace orvane::uitest {

void providetools(const test::TempInstallation&) {}

QString folderasfileerror() {
    return QString::fromLocal8Bit(std::strerror(EISDIR));
}

}  // namespace orvane::uitest
