#include "config/filelock.h"

namespace orvane {

// Placeholder until the platform bindings take the lock.
FileLock::FileLock(const std::string& path) : key_(path) {}
FileLock::~FileLock() = default;

}  // namespace orvane
