#pragma once

#include <string>

namespace orvane::fuzz {

// Makes this process's own installation folder (in ORVANE_FUZZ_TMPDIR when set, else in
// /dev/shm when there is one, since every rewrite syncs), points AppPath and the two file paths
// into it and has it removed at exit. Once per process.
void makesandbox();

// Removes that folder now, for a process that is about to crash.
void removesandbox();

// Puts the file at `path` in place with exactly these bytes, finished as an administrator
// leaves it.
void putfile(const std::string& path, const std::string& bytes);

// Puts the two configuration files in place with exactly these bytes.
void putfiles(const std::string& passwd, const std::string& authz);

}  // namespace orvane::fuzz
