#pragma once

#include <chrono>

#include "tools/service.h"

// The platform's half of the service handlers, one source file per platform. Each operation
// gives an exit code (0 = done) or throws StartFailure when its tool cannot be started.
namespace orvane {

int createservice();  // registers the server to start with the system; fails if it exists
int startservice();
int stopservice();
int deleteservice();  // fails when there is no such service
// Whether the service is there and runs, asking the service manager for at most `limit`.
ServiceState queryservice(std::chrono::milliseconds limit);

}  // namespace orvane
