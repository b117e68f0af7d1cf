#include "tools/commands.h"
#include "tools/runner.h"
#include "tools/servicecontrol.h"
#include "tools/servicequery.h"

// Windows runs the service lines as they are: sc and net talk to the service control manager.
namespace orvane {

int createservice() {
    return runhidden(createserviceline());
}
int startservice() {
    return runhidden(startserviceline());
}
int stopservice() {
    return runhidden(stopserviceline());
}
int deleteservice() {
    return runhidden(deleteserviceline());
}

ServiceState queryservice(std::chrono::milliseconds limit) {
    return statefromsc(runcaptured(queryserviceline(), limit));
}

ServiceCommands servicecommands() {
    return {"orvane_n", startserviceline().windowstext, queryserviceline().windowstext,
            "eventvwr.msc"};
}

}  // namespace orvane
