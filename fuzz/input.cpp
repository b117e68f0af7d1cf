/*
 * Cuts the raw bytes at each Separator and hands the pieces out by position: two files, then the
 * script.
 */
#include "input.h"

#include <string_view>

namespace orvane::fuzz {

Input splitinput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = bytes.find(Separator, start);
        // Runs at least once, so parts[0] exists even for empty data. A trailing Separator adds an
        // empty last part.
        parts.emplace_back(bytes.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    Input input;
    input.passwd = std::move(parts[0]);
    if (parts.size() > 1) input.authz = std::move(parts[1]);
    for (std::size_t i = 2; i < parts.size(); ++i) input.script.push_back(std::move(parts[i]));
    return input;
}

}  // namespace orvane::fuzz
