#pragma once

#include <string>
#include <string_view>

namespace orvane::fuzz {

// The bytes as a C string literal: printable ASCII as it is, everything else as \xNN.
std::string quoted(std::string_view bytes);

// A journal of the current input: the calls made so far and the messages the core showed.
void startjournal();
void journal(std::string entry);
// Installs the message handler that writes the core's messages into the journal, so that
// nothing is printed.
void recordmessages();

// Reports a broken invariant with the journal and stops the process, so that libFuzzer keeps
// the input as a crash.
[[noreturn]] void fail(const std::string& what);

}  // namespace orvane::fuzz
