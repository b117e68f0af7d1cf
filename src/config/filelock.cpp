#include "config/filelock.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "config/fileerror.h"
#include "config/filesystem.h"
#include "config/lockfile.h"

namespace orvane {

namespace {

// Another copy of the program saves within milliseconds; one that holds the lock longer
// is stuck, and the administrator hears of it instead of a frozen window. A short poll hands
// the lock on within a millisecond of its release.
constexpr auto Patience = std::chrono::seconds(5);
constexpr auto Poll = std::chrono::milliseconds(1);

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

[[noreturn]] void timeout(const std::string& path) {
    throw LockBusy(path + detail::owntext(std::string("：") + LockBusyWords), path);
}

}  // namespace

void setlockwaitnotifier(std::function<void(bool waiting)> notifier) {
    waitnotifier() = std::move(notifier);
}

// A queue of places before the lock: everybody takes the last place first, moves up one place
// at a time and takes the lock from the first, letting go of each place once the next is
// theirs. Each place holds one copy, so the copies that wait take the lock in the order they
// joined the queue, and one that has just let go of the lock and wants it again at once joins
// at the end: no copy waits for ever while others save back to back.
FileLock::FileLock(const std::string& path) {
    const detail::LockFile file = detail::openlockfile(path);
    key_ = file.identity;
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    Waiting waiting;
    int place = detail::QueuePlaces + 1;  // not yet in the queue
    try {
        for (;;) {
            if (join(key_)) {
                if (place <= detail::QueuePlaces) detail::releasegate(file.handle, place);
                detail::closelockfile(file.handle);
                return;
            }
            // As far up the queue as it goes now, then the lock.
            while (place > 1 && detail::trygate(file.handle, place - 1)) {
                if (place <= detail::QueuePlaces) detail::releasegate(file.handle, place);
                --place;
            }
            if (place == 1 && detail::trylock(file.handle)) break;
            if (std::chrono::steady_clock::now() >= deadline) timeout(path);
            waiting.begin();
            std::this_thread::sleep_for(Poll);
        }
        detail::releasegate(file.handle, 1);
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
