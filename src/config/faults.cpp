#include "config/faults.h"

namespace orvane {

std::optional<Fault> authzfault(std::string_view) {
    return std::nullopt;
}

std::optional<Fault> passwdfault(std::string_view) {
    return std::nullopt;
}

}  // namespace orvane
