#pragma once

#include <stdexcept>

namespace orvane {

// A file that cannot be read, written, replaced or locked. what() is the system's description
// of the failure.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file the program refuses for a reason of its own (not a regular file, too large, an owner it
// cannot keep, changed by another program meanwhile): what() is the program's own words and
// names the file itself.
struct FileRefused : FileError {
    using FileError::FileError;
};

}  // namespace orvane
