#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "config/configfile.h"
#include "config/faults.h"

namespace orvane {

enum class FileKind { Passwd, Authz };

// An edit whose result svnserve would refuse, of a file that it accepted; nothing was written.
struct RefusedEdit : std::runtime_error {
    explicit RefusedEdit(Fault why) : std::runtime_error(why.reason), fault(std::move(why)) {}
    Fault fault;
};

// The one read-modify-write of a configuration file: takes the file's lock, reads the file,
// and writes what `change` makes of its content. A file that svnserve reads well is never
// turned into one that it refuses (RefusedEdit); a file that it refused already is written
// and reported again while it stays refused. Throws FileError when the file cannot be locked,
// read or written; a missing file reads as empty when `missingisempty`.
void editfile(const std::string& path, FileKind kind,
              const std::function<std::string(std::string_view)>& change,
              bool missingisempty = false);

namespace detail {
// Test seam: when set, every edit also checks its result in full and tells whether the check
// from its changes was sure that svnserve accepts it, and whether the full check refuses it.
extern void (*editaudit)(bool sure, bool refused);
}  // namespace detail

// What svnserve refuses in the file as readshared() reads it, if anything; the verdict on one
// reading is found once. Throws FileError.
std::optional<Fault> faultofshared(const std::string& path, FileKind kind);

// Says, for a failure message, why an edit was not written.
std::string refusaltext(const Fault& fault);

// At start-up: shows what svnserve refuses in the password file and the access file.
void reportfaults();

// Shows what svnserve refuses in the file, if anything; an unreadable file shows nothing.
void reportfault(const std::string& path, FileKind kind);
void reportfault(const std::string& path, FileKind kind, const Fault& fault);

}  // namespace orvane
