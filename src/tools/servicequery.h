#pragma once

#include "tools/runner.h"
#include "tools/service.h"

// The service managers' answers read, apart from asking them, so that every platform tests them.
namespace orvane {

// `sc query orvane_n`: exit code 1060 names no such service; else the number on its STATE
// line, 4 being RUNNING. No answer in time counts as Stopped; a failure without a STATE line as
// NotInstalled.
ServiceState statefromsc(const Answer& answer);

// `systemctl is-active` of an existing unit: exit code 0 is active. No answer in time counts as
// Stopped.
ServiceState statefromsystemd(bool unitexists, const Answer& answer);

}  // namespace orvane
