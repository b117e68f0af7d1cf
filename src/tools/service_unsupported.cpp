#include "tools/servicecontrol.h"

// No service manager this program knows: every operation fails the way a refused
// registration does, so the handlers show nothing.
namespace orvane {

int createservice() {
    return 1;
}
int startservice() {
    return 1;
}
int stopservice() {
    return 1;
}
int deleteservice() {
    return 1;
}

ServiceState queryservice(std::chrono::milliseconds) {
    return ServiceState::NotInstalled;
}

ServiceCommands servicecommands() {
    return {};
}

}  // namespace orvane
