#include <array>
#include <cstddef>
#include <mutex>

#include "config/filesystem.h"

namespace orvane::detail {

namespace {

// The last states this process gave its files, newest last written over the oldest. An
// installation has a handful of files; a fixed table allocates nothing, so a long run of
// saves holds no memory that grows with them.
struct Written {
    std::array<FileState, 64> states{};
    std::size_t next = 0;
};

Written& written() {
    static Written table;
    return table;
}

std::mutex& writtenmutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

void rememberwritten(const FileState& state) {
    const std::lock_guard<std::mutex> guard(writtenmutex());
    Written& table = written();
    for (FileState& known : table.states) {
        if (known.exists && known.device == state.device && known.inode == state.inode) {
            known = state;
            return;
        }
    }
    table.states[table.next] = state;
    table.next = (table.next + 1) % table.states.size();
}

bool writtenbyus(const FileState& state) {
    const std::lock_guard<std::mutex> guard(writtenmutex());
    for (const FileState& known : written().states)
        if (known.same(state)) return true;
    return false;
}

}  // namespace orvane::detail
