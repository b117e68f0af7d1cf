#include "tools/servicequery.h"

#include <string_view>

namespace orvane {

ServiceState statefromsc(const Answer& answer) {
    constexpr int doesnotexist = 1060;  // ERROR_SERVICE_DOES_NOT_EXIST
    if (answer.timedout) return ServiceState::Stopped;
    if (answer.code == doesnotexist) return ServiceState::NotInstalled;
    const std::string_view output = answer.output;
    std::size_t start = 0;
    while (start < output.size()) {
        auto end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        const auto line = output.substr(start, end - start);
        start = end + 1;
        // "        STATE              : 4  RUNNING"
        const auto name = line.find_first_not_of(" \t");
        if (name == std::string_view::npos || line.substr(name, 5) != "STATE") continue;
        const auto colon = line.find(':', name);
        if (colon == std::string_view::npos) continue;
        const auto number = line.find_first_not_of(" \t", colon + 1);
        if (number == std::string_view::npos) continue;
        const auto after = number + 1;
        const bool single = after >= line.size() || line[after] < '0' || line[after] > '9';
        return line[number] == '4' && single ? ServiceState::Running : ServiceState::Stopped;
    }
    // No state to read: sc found no such service (Wine's sc says so with exit code 1), or
    // could not ask; either way there is nothing to start.
    return answer.code == 0 ? ServiceState::Stopped : ServiceState::NotInstalled;
}

ServiceState statefromsystemd(bool unitexists, const Answer& answer) {
    if (!unitexists) return ServiceState::NotInstalled;
    if (answer.timedout) return ServiceState::Stopped;
    return answer.code == 0 ? ServiceState::Running : ServiceState::Stopped;
}

}  // namespace orvane
