#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orvane {

// For each of the items that `hashes` describes, in `first` the index of the first item equal
// to it: its own index when none before it is. Equal items have equal hashes; `equal` is asked
// only of items whose hashes are the same. The items are spread by their hashes' top bits into
// buckets small enough for the caches, in order within each, and each bucket is searched with a
// small table: one table for a large file would miss the caches on every item.
void firstequals(const std::vector<std::uint32_t>& hashes,
                 const std::function<bool(std::uint32_t, std::uint32_t)>& equal,
                 std::vector<std::uint32_t>& first);

}  // namespace orvane
