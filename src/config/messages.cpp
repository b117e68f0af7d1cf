#include "config/messages.h"

#include <iostream>

#include "config/files.h"

namespace orvane {

namespace {

std::function<void(const Message&)>& handler() {
    // Until a window system is there, messages go to the error stream.
    static std::function<void(const Message&)> current = [](const Message& message) {
        std::cerr << message.title << ": " << message.text << message.filebytes << message.tail
                  << '\n';
    };
    return current;
}

}  // namespace

void setmessagehandler(std::function<void(const Message&)> newhandler) {
    handler() = std::move(newhandler);
}

void showmessage(const Message& message) {
    // What is read while the message is open, or after it, is read anew.
    endsharedreadings();
    if (handler()) handler()(message);
}

}  // namespace orvane
