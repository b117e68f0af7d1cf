#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "config/configfile.h"

namespace orvane {

// For each of the items that `hashes` describes, in `first` the index of the first item equal
// to it: its own index when none before it is. Equal items have equal hashes; `equal` is asked
// only of items whose hashes are the same. The items are spread by their hashes' top bits into
// buckets small enough for the caches, in order within each, and each bucket is searched with a
// small table: one table for a large file would miss the caches on every item.
void firstequals(const std::vector<std::uint32_t>& hashes,
                 const std::function<bool(std::uint32_t, std::uint32_t)>& equal,
                 std::vector<std::uint32_t>& first);

// A hash of `text` for firstequals(), eight bytes at a time, every bit of the text reaching the
// low bits as well as the top ones; with `Folded`, of the text with its ASCII capitals made
// small, as svnserve compares the password file's names. Inline: a hash per line of a file.
template <bool Folded>
std::uint32_t wordhash(std::string_view text) {
    const std::size_t size = text.size();
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
    auto mix = [&](std::uint64_t word) {
        if (Folded) word = detail::asciilowerword(word);
        hash = (hash ^ word) * 0xff51afd7ed558ccdull;
        hash ^= hash >> 32;
    };
    std::size_t at = 0;
    for (std::uint64_t word; at + 8 <= size; at += 8) {
        std::memcpy(&word, text.data() + at, 8);
        mix(word);
    }
    if (at < size) {
        // The rest: the last eight bytes, overlapping the words before; or a short text's bytes.
        std::uint64_t word = 0;
        if (size >= 8)
            std::memcpy(&word, text.data() + size - 8, 8);
        else
            for (std::size_t k = 0; k < size; ++k)
                word |= std::uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
        mix(word);
    }
    hash ^= hash >> 29;
    hash *= 0xc4ceb9fe1a85ec53ull;
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace orvane
