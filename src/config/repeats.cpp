#include "config/repeats.h"

namespace orvane {

void firstequals(const std::vector<std::uint32_t>& hashes,
                 const std::function<bool(std::uint32_t, std::uint32_t)>& equal,
                 std::vector<std::uint32_t>& first) {
    const std::size_t count = hashes.size();
    std::size_t bits = 0;
    while (bits < 16 && (std::size_t{1} << bits) * 16384 < count) ++bits;
    const std::size_t buckets = std::size_t{1} << bits;
    auto bucketof = [&](std::uint32_t hash) {
        return bits == 0 ? std::size_t{0} : static_cast<std::size_t>(hash >> (32 - bits));
    };
    // The memory of one call serves the next: a large file's tables then land in pages that are
    // mapped already, instead of fresh ones that fault in.
    static thread_local std::vector<std::uint32_t> starts, fill, order, slots;
    // A counting sort by bucket keeps the order within each bucket.
    starts.assign(buckets + 1, 0);
    for (const std::uint32_t hash : hashes) ++starts[bucketof(hash) + 1];
    for (std::size_t i = 0; i < buckets; ++i) starts[i + 1] += starts[i];
    fill.assign(starts.begin(), starts.end() - 1);
    order.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        order[fill[bucketof(hashes[i])]++] = static_cast<std::uint32_t>(i);

    first.resize(count);
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        const std::size_t begin = starts[bucket], end = starts[bucket + 1];
        std::size_t size = 16;
        while (size < (end - begin) * 2) size *= 2;
        slots.assign(size, 0);  // 0: empty; otherwise the item's index + 1
        for (std::size_t k = begin; k < end; ++k) {
            const std::uint32_t item = order[k];
            for (std::size_t i = hashes[item] & (size - 1);; i = (i + 1) & (size - 1)) {
                if (slots[i] == 0) {
                    slots[i] = item + 1;
                    first[item] = item;
                    break;
                }
                const std::uint32_t other = slots[i] - 1;
                if (hashes[other] == hashes[item] && equal(other, item)) {
                    first[item] = other;
                    break;
                }
            }
        }
    }
}

}  // namespace orvane
