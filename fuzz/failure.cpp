/*
 * Keeps the journal of the current input in one vector and prints it when an invariant breaks. The
 * vector lasts as long as the process, so startjournal must run before each input, or a report
 * would also list the calls of earlier ones.
 */
#include "failure.h"

#include <cstdio>
#include <vector>

#include "config/messages.h"
#include "sandbox.h"

namespace orvane::fuzz {

namespace {

std::vector<std::string> entries;

}  // namespace

std::string quoted(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "\"";
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xFF would be negative and index outside digits; as
        // unsigned it gives \xff.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
    }
    return text + '"';
}

void startjournal() {
    entries.clear();
}

void journal(std::string entry) {
    entries.push_back(std::move(entry));
}

void recordmessages() {
    setmessagehandler([](const Message& message) {
        journal("  message " + quoted(message.title) + ": " + quoted(message.text) +
                quoted(message.filebytes));
    });
}

void fail(const std::string& what) {
    std::fprintf(stderr, "\n==== invariant broken: %s\n", what.c_str());
    std::fprintf(stderr, "==== calls of this input, in order:\n");
    for (const auto& entry : entries) std::fprintf(stderr, "%s\n", entry.c_str());
    std::fflush(stderr);
    // The trap runs no exit handlers, so the folder has to go first.
    removesandbox();
    __builtin_trap();
}

}  // namespace orvane::fuzz
