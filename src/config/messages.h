#pragma once

#include <functional>
#include <string>

namespace orvane {

enum class Icon { None, Information };

struct Message {
    std::string text, title;  // UTF-8
    Icon icon;
    // Bytes taken from a configuration file, shown after `text`; they are in the system's
    // encoding, not necessarily UTF-8.
    std::string filebytes{};
    std::string tail{};  // UTF-8, shown after the file's bytes
};

// The program installs a handler that shows a message box; tests install a recorder.
void setmessagehandler(std::function<void(const Message&)> handler);
void showmessage(const Message& message);

}  // namespace orvane
