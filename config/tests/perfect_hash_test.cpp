/*
 * Checks that a layout from build_perfect_hash and the lookup arithmetic of entry_index agree. The
 * builder's key_at_entry leads from entry to key, hashing leads from key back to entry, and the
 * tests require both directions to match. Repeatability, empty input and duplicate keys are
 * covered too, and the last test calls entry_index directly with hand-made hashes.
 */
#include "config/perfect_hash.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

// Distinct keys with a long common prefix; i = 2 gives "/_app/immutable/chunks/15838.js".
std::vector<std::string> sample_keys(size_t count) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < count; ++i)
        keys.push_back("/_app/immutable/chunks/" + std::to_string(i * 7919) + ".js");
    return keys;
}

TEST(PerfectHash, GivesEveryKeyItsOwnEntry) {
    // 5 and 6 straddle a bucket boundary: they need one and two displacement pairs.
    for (const size_t count : {1u, 2u, 5u, 6u, 25u, 148u, 400u}) {
        const auto keys = sample_keys(count);
        const auto layout = config::build_perfect_hash(keys);
        ASSERT_EQ(layout.key_at_entry.size(), count);
        EXPECT_EQ(layout.displacements.size(), (count + 4) / 5) << count;

        std::set<size_t> placed;
        for (size_t entry = 0; entry < count; ++entry) {
            const size_t key = layout.key_at_entry[entry];
            placed.insert(key);
            EXPECT_EQ(config::entry_index(config::hash_key(layout.table_key, keys[key]),
                                          layout.displacements, count),
                      entry)
                << keys[key];
        }
        // The set drops repeats, so a full count means no key was placed twice.
        EXPECT_EQ(placed.size(), count);
    }
}

TEST(PerfectHash, SameKeysGiveTheSameLayout) {
    const auto keys = sample_keys(300);
    const auto first = config::build_perfect_hash(keys);
    const auto second = config::build_perfect_hash(keys);
    // The table key is compared as well, so a builder seeded at random would fail.
    EXPECT_EQ(first.table_key, second.table_key);
    EXPECT_EQ(first.key_at_entry, second.key_at_entry);
    ASSERT_EQ(first.displacements.size(), second.displacements.size());
    for (size_t i = 0; i < first.displacements.size(); ++i) {
        EXPECT_EQ(first.displacements[i].d1, second.displacements[i].d1);
        EXPECT_EQ(first.displacements[i].d2, second.displacements[i].d2);
    }
}

TEST(PerfectHash, NoKeysGiveAnEmptyLayout) {
    const auto layout = config::build_perfect_hash({});
    EXPECT_TRUE(layout.displacements.empty());
    EXPECT_TRUE(layout.key_at_entry.empty());
}

TEST(PerfectHash, RejectsDuplicateKeys) {
    const std::vector<std::string> keys = {"/a", "/b", "/a"};
    EXPECT_THROW(config::build_perfect_hash(keys), std::invalid_argument);
}

TEST(PerfectHash, EntryIndexWrapsInThirtyTwoBits) {
    const config::DisplacementPair pair{0xffffffffu, 0x80000000u};
    const config::KeyHashes hashes{0, 0x80000001u, 0x7fffffffu};
    // d2 + f1 * d1 + f2 = 0x80000000 + 0x7fffffff + 0x7fffffff (mod 2^32) = 0x7ffffffe
    EXPECT_EQ(config::entry_index(hashes, {&pair, 1}, 1000), 0x7ffffffeu % 1000);
}

}  // namespace
