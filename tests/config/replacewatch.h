#pragma once

// Watches the crash-safe replacements the store makes, and can make one step of them fail.
#include <map>
#include <string>

#include "config/filesystem.h"
#include "config/installation.h"
#include "config/text.h"

namespace orvane::test {

class ReplaceWatch {
public:
    // failat: "created", "written" or "synced" makes that step throw FileError; empty: none.
    explicit ReplaceWatch(std::string failat = {}) {
        steps().clear();
        failing() = std::move(failat);
        detail::replacehook = [](const char* step) {
            ++steps()[step];
            if (failing() == step) throw FileError("simulated failure at " + failing());
        };
    }
    ~ReplaceWatch() { detail::replacehook = nullptr; }
    ReplaceWatch(const ReplaceWatch&) = delete;
    ReplaceWatch& operator=(const ReplaceWatch&) = delete;

    int started() const { return count("created"); }  // temporary files made
    int synced() const { return count("synced"); }    // contents complete and on disk

private:
    static std::map<std::string, int>& steps() {
        static std::map<std::string, int> counts;
        return counts;
    }
    static std::string& failing() {
        static std::string step;
        return step;
    }
    static int count(const char* step) {
        const auto it = steps().find(step);
        return it == steps().end() ? 0 : it->second;
    }
};

// While it lives, every edit hands its new bytes to the replacement a few at a time, as the edit
// of a large file does.
class EarlyHandover {
public:
    explicit EarlyHandover(std::size_t bytes = 8) : usual_(detail::handoverbytes) {
        detail::handoverbytes = bytes;
    }
    ~EarlyHandover() { detail::handoverbytes = usual_; }
    EarlyHandover(const EarlyHandover&) = delete;
    EarlyHandover& operator=(const EarlyHandover&) = delete;

private:
    std::size_t usual_;
};

}  // namespace orvane::test
