#include "config/failure.h"

#include "config/filelock.h"

namespace orvane {

const std::string LockBusyText = std::string(LockBusyWords) + "：\r\n";

Message withreason(Message message, const std::string& path, const FileError& error) {
    // The file's name is bytes of the system's encoding, so it goes with the file bytes.
    if (const auto* busy = dynamic_cast<const LockBusy*>(&error)) {
        message.text += LockBusyText;
        message.filebytes += busy->path;
        return message;
    }
    // The program's own reasons name the file themselves.
    if (!path.empty() && !dynamic_cast<const FileRefused*>(&error))
        message.filebytes += path + ": ";
    message.filebytes += error.what();
    return message;
}

}  // namespace orvane
