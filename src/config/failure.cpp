#include "config/failure.h"

#include "config/filelock.h"

namespace orvane {

const char* const LockBusyText = "程序的另一个副本正在修改这个文件，请稍后再试：\r\n";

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
