#pragma once

namespace orvane {

void installservice();
void unservice();

enum class ServiceState { NotInstalled, Stopped, Running };
// Windows: sc query orvane_n; Linux: the unit file and systemctl [--user] is-active.
// Bounded in time: a query that does not answer within two seconds counts as Stopped.
ServiceState servicestate();

}  // namespace orvane
