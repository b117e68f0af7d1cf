#pragma once

#include <string>

namespace orvane {

// This machine's host name as clients on the network reach it, one source file per platform;
// "localhost" when the system gives none.
std::string hostname();

}  // namespace orvane
