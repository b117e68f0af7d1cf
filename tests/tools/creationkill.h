#pragma once

#include <string>

// What both platforms' creation-kill tests count.
namespace orvane::test {

// Distinct names of ASCII letters: ka, kb, ... so that each round has its own.
inline std::string nameof(int round) {
    std::string name = "k";
    for (int n = round;; n /= 26) {
        name += static_cast<char>('a' + n % 26);
        if (n < 26) break;
    }
    return name;
}

// The repository's sections in the access file, counted at line starts.
inline int sections(const std::string& authz, const std::string& name) {
    int count = 0;
    const std::string header = "[" + name + ":/]\r\n";
    for (auto at = authz.find(header); at != std::string::npos; at = authz.find(header, at + 1))
        if (at == 0 || authz[at - 1] == '\n') ++count;
    return count;
}

}  // namespace orvane::test
