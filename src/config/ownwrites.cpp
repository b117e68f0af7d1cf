#include <map>
#include <mutex>
#include <utility>

#include "config/filesystem.h"

namespace orvane::detail {

namespace {

// By device and file number: the last state this process gave each file.
std::map<std::pair<std::uint64_t, std::uint64_t>, FileState>& written() {
    static std::map<std::pair<std::uint64_t, std::uint64_t>, FileState> states;
    return states;
}

std::mutex& writtenmutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

void rememberwritten(const FileState& state) {
    const std::lock_guard<std::mutex> guard(writtenmutex());
    // Files come and go; a few hundred entries are plenty for the files of one installation.
    if (written().size() > 256) written().clear();
    written()[{state.device, state.inode}] = state;
}

bool writtenbyus(const FileState& state) {
    const std::lock_guard<std::mutex> guard(writtenmutex());
    const auto it = written().find({state.device, state.inode});
    return it != written().end() && it->second.same(state);
}

}  // namespace orvane::detail
