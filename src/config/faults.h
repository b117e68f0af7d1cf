#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/configfile.h"

namespace orvane {

// Why svnserve would refuse a configuration file, found the way svnserve 1.14 reads it.
struct Fault {
    std::size_t line = 0;  // 1-based number of the offending line; 0 for the file as a whole
    std::string text;      // that line's bytes, without its line end
    std::string reason;    // what is wrong, in Chinese (UTF-8)
};

// The first thing in an access file that makes svnserve refuse the whole file.
std::optional<Fault> authzfault(std::string_view content);
// The same for a password file; a file without a [users] section counts, since every login
// then fails.
std::optional<Fault> passwdfault(std::string_view content);

class AuthzRead;
class PasswdRead;

// The checked state of a file that an edit reads, gathered from the first whole pass of any
// reader over exactly that content while this lives (the edit's own pass), and from it the
// verdict on the edit's result, from what the rebuild that made it changed: the changed lines
// and what they can affect are checked, nothing else is read again.
class CheckedRead {
public:
    CheckedRead(bool authz, std::string_view content);
    ~CheckedRead();
    CheckedRead(const CheckedRead&) = delete;
    CheckedRead& operator=(const CheckedRead&) = delete;
    // True only when svnserve surely accepts `result`: the old content was read whole and
    // accepted, `result` is the last rebuild of it, and none of its changes is refused. False
    // when one is, and whenever it cannot tell: then only a check of the whole result knows.
    bool accepts(std::string_view result);
    // `result`, of which accepts() was sure, is now the file: the next edit of these bytes in
    // this thread finds their state from what was kept here instead of reading them for the
    // check. Takes the bytes, and leaves other memory in `result`.
    void keepwritten(std::string& result);

private:
    void stop();
    std::unique_ptr<AuthzRead> authz_;
    std::unique_ptr<PasswdRead> passwd_;
    detail::ReadWatch* previous_ = nullptr;
    bool stopped_ = false;
};

namespace detail {
// Test seam: how the state that the next edit of `content` would find from what the last one
// kept differs from the state that reading `content` gives; empty when in nothing, "no state
// kept" when none would be found for exactly these bytes.
std::string writtenstatedifference(std::string_view content);
}  // namespace detail

}  // namespace orvane
