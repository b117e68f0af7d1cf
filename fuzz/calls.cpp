/*
 * Wraps each core routine so that its caller gets a result or the process stops, with the outcome
 * journaled on the way. A wrapper renders its arguments as text and hands that text and a lambda
 * to guarded, which runs the lambda and decides which exceptions are fatal. The routines that may
 * throw FileError go through mayfail instead, which turns that exception into an empty optional.
 */
#include "calls.h"

#include <exception>

#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"
#include "failure.h"

namespace orvane::fuzz {

namespace {

// Long arguments are cut in the journal; the input itself holds them whole.
std::string shown(const std::string& bytes) {
    // Counts raw bytes, before quoting makes some of them up to four characters long. A 201-byte
    // argument shows its first 200 and then "...(201 bytes)".
    constexpr std::size_t limit = 200;
    if (bytes.size() <= limit) return quoted(bytes);
    return quoted(bytes.substr(0, limit)) + "...(" + std::to_string(bytes.size()) + " bytes)";
}

std::string shown(const std::vector<std::string>& names) {
    std::string text = "{";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Reached only when a 17th name exists: 16 names print whole, 20 print the first 16 and
        // then the total.
        if (i == 16) return text + ", ...(" + std::to_string(names.size()) + " names)}";
        text += (i ? ", " : "") + shown(names[i]);
    }
    return text + "}";
}

std::string shown(const RuleTable& rules) {
    std::string text = "{";
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (i == 16) return text + ", ...(" + std::to_string(rules.size()) + " rows)}";
        text += (i ? ", {" : "{") + shown(rules[i].name) + ", " + shown(rules[i].access) + "}";
    }
    return text + "}";
}

// A string literal would pick this overload, because pointer to bool beats the conversion to
// std::string.
std::string shown(bool result) {
    return result ? "true" : "false";
}

// Runs `call`; `call` is what the journal shows. A FileError is let through only when
// `filerror` says the interface allows it; every other exception fails the input.
template <class Call>
auto guarded(const std::string& what, bool fileerror, Call call) -> decltype(call()) {
    try {
        auto result = call();
        // Written after the call, so messages that the core shows meanwhile stand above the line
        // of their call.
        journal(what + " -> " + shown(result));
        return result;
    } catch (const FileError& error) {
        // fail does not return, so the rethrow below happens only when fileerror is true.
        if (!fileerror) fail(what + " threw FileError: " + error.what());
        journal(what + " threw FileError: " + error.what());
        throw;
    } catch (const std::exception& error) {
        fail(what + " threw an exception that its interface does not allow: " + error.what());
    } catch (...) {
        fail(what + " threw something that is not a std::exception");
    }
}

// An empty optional means that the routine threw, unlike a present but empty list. guarded has
// journaled the throw by then.
template <class Call>
auto mayfail(const std::string& what, Call call) -> std::optional<decltype(call())> {
    try {
        return guarded(what, true, call);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<std::string>> calllistusers() {
    return mayfail("listusers()", [] { return listusers(); });
}

std::optional<std::vector<std::string>> calllistitems() {
    return mayfail("listitems()", [] { return listitems(); });
}

std::optional<RuleTable> callgetitemrules(const std::string& item) {
    return mayfail("getitemrules(" + shown(item) + ")", [&] { return getitemrules(item); });
}

// No exception is acceptable here, not even FileError, so the result needs no optional.
std::string callgetpassword(const std::string& name) {
    return guarded("getpassword(" + shown(name) + ")", false, [&] { return getpassword(name); });
}

bool callsaveuser(const std::string& name, const std::string& password,
                  const std::string& deleteflag) {
    return guarded(
        "saveuser(" + shown(name) + ", " + shown(password) + ", " + shown(deleteflag) + ")", false,
        [&] { return saveuser(name, password, deleteflag); });
}

bool callsaveitemsection(const std::string& item, const std::string& section) {
    return guarded("saveitemsection(" + shown(item) + ", " + shown(section) + ")", false,
                   [&] { return saveitemsection(item, section); });
}

bool calldropitemsection(const std::string& item) {
    return guarded("dropitemsection(" + shown(item) + ")", false,
                   [&] { return dropitemsection(item); });
}

bool calldropuserrules(const std::string& user) {
    return guarded("dropuserrules(" + shown(user) + ")", false,
                   [&] { return dropuserrules(user); });
}

}  // namespace orvane::fuzz
