#include "config/filelock.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "config/fileerror.h"
#include "config/lockfile.h"

namespace orvane {

namespace {

// Another copy of the program saves within milliseconds; one that holds the lock longer
// is stuck, and the administrator hears of it instead of a frozen window.
constexpr auto Patience = std::chrono::seconds(5);
constexpr auto Poll = std::chrono::milliseconds(10);

struct Held {
    std::intptr_t handle;
    int count;
};

// Locks this process holds, by lock file. A second handle of the same lock file would
// conflict with the first, so a nested lock only counts.
std::map<std::string, Held>& held() {
    static std::map<std::string, Held> locks;
    return locks;
}
std::mutex& heldmutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(bool)>& waitnotifier() {
    static std::function<void(bool)> notifier;
    return notifier;
}

// Tells the notifier that a wait began, and that it ended however the wait ends.
class Waiting {
public:
    void begin() {
        if (waiting_ || !waitnotifier()) return;
        waiting_ = true;
        waitnotifier()(true);
    }
    ~Waiting() {
        if (waiting_ && waitnotifier()) waitnotifier()(false);
    }

private:
    bool waiting_ = false;
};

bool join(const std::string& identity) {
    std::lock_guard<std::mutex> guard(heldmutex());
    const auto it = held().find(identity);
    if (it == held().end()) return false;
    ++it->second.count;
    return true;
}

}  // namespace

void setlockwaitnotifier(std::function<void(bool waiting)> notifier) {
    waitnotifier() = std::move(notifier);
}

FileLock::FileLock(const std::string& path) {
    const detail::LockFile file = detail::openlockfile(path);
    key_ = file.identity;
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    Waiting waiting;
    try {
        for (;;) {
            if (join(key_)) {
                detail::closelockfile(file.handle);
                return;
            }
            if (detail::trylock(file.handle)) break;
            if (std::chrono::steady_clock::now() >= deadline)
                throw LockBusy(detail::heldelsewhere() + ": " + file.path, path);
            waiting.begin();
            std::this_thread::sleep_for(Poll);
        }
    } catch (...) {
        detail::closelockfile(file.handle);
        throw;
    }
    std::lock_guard<std::mutex> guard(heldmutex());
    held()[key_] = {file.handle, 1};
}

FileLock::~FileLock() {
    std::lock_guard<std::mutex> guard(heldmutex());
    const auto it = held().find(key_);
    if (it == held().end() || --it->second.count > 0) return;
    detail::closelockfile(it->second.handle);
    held().erase(it);
}

}  // namespace orvane
