#pragma once

#include <string>

// The platform's half of the file operations; one source file per platform.
namespace orvane::detail {

// Makes `content` the whole content of the file at `path` without ever leaving a half-written
// file: a sibling temporary file is written, synced and renamed over the old one. A link is
// followed and its target replaced; the old permission bits stay; a new file is owner-only.
// On failure the old file is untouched, the temporary file is gone, and FileError is thrown.
void replacecontent(const std::string& path, const std::string& content);

// Test seam: when set, called at each step of replacecontent ("created", "written",
// "synced"); throwing from it simulates a failure at that step.
extern void (*replacehook)(const char* step);

}  // namespace orvane::detail
