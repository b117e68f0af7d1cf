#include "config/repeats.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace orvane {
namespace {

// The first equal item of each, found by a plain map: the answer firstequals() must give.
std::vector<std::uint32_t> plainfirsts(const std::vector<std::string>& items) {
    std::map<std::string, std::uint32_t> seen;
    std::vector<std::uint32_t> first;
    for (std::uint32_t i = 0; i < items.size(); ++i)
        first.push_back(seen.emplace(items[i], i).first->second);
    return first;
}

// Files of a few sections up to more than a large file spreads over many buckets, with repeats
// far apart and near, and with hashes that collide on purpose (the same hash for unequal items,
// and top bits that send many items to one bucket): each item's first equal one, as a map says.
TEST(Repeats, EachItemFindsTheFirstItemEqualToIt) {
    std::mt19937 random(20261225);
    for (const std::size_t count : {0u, 1u, 7u, 600u, 20000u, 70000u}) {
        for (const int hashing : {0, 1, 2}) {
            std::vector<std::string> items;
            for (std::size_t i = 0; i < count; ++i)
                items.push_back("repo" + std::to_string(random() % (count / 2 + 1)) + ":/");
            std::vector<std::uint32_t> hashes;
            for (const auto& item : items) {
                const std::uint32_t hash = wordhash<false>(item);
                // 1: only 4096 hashes in all; 2: the top bits alike, one bucket for all.
                hashes.push_back(hashing == 0 ? hash : hashing == 1 ? hash % 4096 : hash >> 8);
            }
            std::vector<std::uint32_t> first;
            firstequals(
                hashes, [&](std::uint32_t a, std::uint32_t b) { return items[a] == items[b]; },
                first);
            EXPECT_EQ(first, plainfirsts(items)) << count << " items, hashing " << hashing;
        }
    }
}

}  // namespace
}  // namespace orvane
