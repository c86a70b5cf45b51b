#pragma once
// The perfect-hash scheme of the asset table: a key's SipHash-1-3 output picks a
// displacement pair, and the pair moves the key to its own entry.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table.hpp"

namespace config {

struct KeyHashes {
    uint32_t g;   // picks the displacement pair
    uint32_t f1;  // multiplied by d1
    uint32_t f2;  // added to the displaced index
};

KeyHashes hash_key(uint64_t table_key, std::string_view key);

// The entry a key with these hashes occupies; entry_count must not be zero.
uint32_t entry_index(const KeyHashes& hashes, std::span<const DisplacementPair> displacements,
                     size_t entry_count);

struct PerfectHashLayout {
    uint64_t table_key = 0;
    std::vector<DisplacementPair> displacements;
    std::vector<size_t> key_at_entry;  // entry index -> index into the given keys
};

// Finds a table key and displacement pairs (about five keys per pair) that give
// every key its own entry. The search starts from a fixed seed, so the same keys
// in the same order always give the same layout. Keys must be distinct.
PerfectHashLayout build_perfect_hash(std::span<const std::string> keys);

}  // namespace config
