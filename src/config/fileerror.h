#pragma once

#include <stdexcept>

namespace orvane {

// A file that cannot be read, written, replaced or locked. what() is the system's description
// of the failure.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace orvane
