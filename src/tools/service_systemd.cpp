#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tools/runner.h"
#include "tools/servicecontrol.h"
#include "tools/servicequery.h"
#include "tools/systemdunit.h"

// The service as a systemd unit: a system unit for root, a user unit for everyone else.
namespace orvane {

namespace {

bool asroot() {
    return geteuid() == 0;
}

std::string unitfile() {
    return systemd::unitfolder() + "/" + systemd::UnitName;
}

bool unitexists() {
    struct stat info;
    return lstat(unitfile().c_str(), &info) == 0;
}

int systemctl(const std::vector<std::string>& arguments) {
    return runhidden({"", systemd::systemctl(asroot(), arguments)});
}

// Creates the unit file, never replacing one; false when it exists or cannot be written.
bool writeunit(const std::string& path, const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool written = true;
    while (written && done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0)
            written = false;
        else
            done += std::size_t(wrote);
    }
    written = fsync(fd) == 0 && written;
    written = close(fd) == 0 && written;
    if (!written) unlink(path.c_str());
    return written;
}

}  // namespace

int createservice() {
    // Like a service registration, an existing unit is not overwritten.
    if (unitexists() || !writeunit(unitfile(), systemd::unittext(asroot()))) return 1;
    try {
        systemctl({"daemon-reload"});
        const int code = systemctl({"enable", systemd::UnitName});
        if (code != 0) {
            // Like a refused registration, a failed one leaves nothing behind: the unit goes,
            // and systemd forgets what the reload had taught it.
            unlink(unitfile().c_str());
            systemctl({"daemon-reload"});
        }
        return code;
    } catch (const StartFailure&) {
        // Without systemctl nothing is registered, so nothing may be left behind either.
        unlink(unitfile().c_str());
        throw;
    }
}

int startservice() {
    return systemctl({"start", systemd::UnitName});
}

int stopservice() {
    return systemctl({"stop", systemd::UnitName});
}

int deleteservice() {
    if (!unitexists()) return 1;
    if (const int code = systemctl({"disable", systemd::UnitName}); code != 0) return code;
    if (unlink(unitfile().c_str()) != 0) return 1;
    systemctl({"daemon-reload"});
    return 0;
}

ServiceState queryservice(std::chrono::milliseconds limit) {
    if (!unitexists()) return ServiceState::NotInstalled;
    const auto answer =
        runcaptured({"", systemd::systemctl(asroot(), {"is-active", systemd::UnitName})}, limit);
    return statefromsystemd(true, answer);
}

ServiceCommands servicecommands() {
    // The commands as the administrator types them, whatever program the tests put in.
    const std::string user = asroot() ? "" : "--user ";
    const std::string unit = systemd::UnitName;
    return {unit, "systemctl " + user + "start " + unit, "systemctl " + user + "status " + unit,
            "journalctl " + user + "-u " + unit};
}

}  // namespace orvane
