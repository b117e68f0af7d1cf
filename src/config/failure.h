#pragma once

#include <string>

#include "config/fileerror.h"
#include "config/messages.h"

namespace orvane {

// The program's own words for a file whose lock another copy of the program holds, as the
// reason of a message.
extern const std::string LockBusyText;

// `message` with what failed and why after its text: the program's own words when another copy
// holds the file's lock, else `path` (when given) and the system's description.
Message withreason(Message message, const std::string& path, const FileError& error);

}  // namespace orvane
