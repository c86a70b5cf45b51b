/*
 * Searches for a layout in which n keys fill n entries with no gaps or collisions, and provides
 * the lookup arithmetic that reads it back. build_perfect_hash draws table keys until
 * try_table_key can place every bucket of keys. Search and lookup share hash_key and entry_index;
 * changing either means that tables already generated have to be built again.
 */
#include "config/perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <unordered_set>

#include "config/siphash.hpp"

namespace config {
namespace {

// A larger value gives fewer stored pairs but fuller buckets, which are harder to place.
constexpr size_t keys_per_pair = 5;
constexpr uint64_t search_seed = 0x5a656c626f7261ULL;

// Returns nothing when some bucket fits under no pair; the caller then tries another table key.
std::optional<PerfectHashLayout> try_table_key(uint64_t table_key,
                                               std::span<const std::string> keys) {
    const size_t n = keys.size();
    // Rounds up, so 11 keys get 3 pairs.
    const size_t pair_count = (n + keys_per_pair - 1) / keys_per_pair;

    std::vector<KeyHashes> hashes;
    hashes.reserve(n);
    for (const auto& key : keys) hashes.push_back(hash_key(table_key, key));

    std::vector<std::vector<size_t>> buckets(pair_count);
    // Must use the same remainder as entry_index, or lookups would read another bucket's pair.
    for (size_t i = 0; i < n; ++i) buckets[hashes[i].g % pair_count].push_back(i);

    // Fullest buckets first, while the table still has room for them.
    std::vector<size_t> order(pair_count);
    std::iota(order.begin(), order.end(), size_t{0});
    // Being stable, the sort keeps equal buckets in index order, so the layout does not depend on
    // the library's sort.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return buckets[a].size() > buckets[b].size(); });

    PerfectHashLayout layout;
    layout.table_key = table_key;
    layout.displacements.assign(pair_count, DisplacementPair{0, 0});
    std::vector<std::optional<size_t>> occupant(n);
    // Stamping entries with the attempt's number saves clearing the table for each pair.
    // Generations start at 1, so the initial 0 never matches.
    std::vector<uint64_t> tried_in(n, 0);  // generation that last claimed an entry
    uint64_t generation = 0;
    std::vector<uint32_t> candidate;

    for (size_t bucket : order) {
        if (buckets[bucket].empty()) continue;
        bool placed = false;
        for (uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                ++generation;
                candidate.clear();
                const DisplacementPair pair{d1, d2};
                bool fits = true;
                for (size_t key : buckets[bucket]) {
                    // With a one-element span the remainder of g is 0, so the pair under test is
                    // used whatever g is.
                    const uint32_t index = entry_index(hashes[key], {&pair, 1}, n);
                    // Rejects entries taken by earlier buckets and entries claimed by another key
                    // of this same bucket.
                    if (occupant[index] || tried_in[index] == generation) {
                        fits = false;
                        break;
                    }
                    tried_in[index] = generation;
                    candidate.push_back(index);
                }
                if (!fits) continue;
                // Entries are taken only once the whole bucket fits, so a failed attempt leaves
                // nothing to undo.
                for (size_t k = 0; k < candidate.size(); ++k)
                    occupant[candidate[k]] = buckets[bucket][k];
                layout.displacements[bucket] = pair;
                placed = true;
            }
        }
        if (!placed) return std::nullopt;
    }

    layout.key_at_entry.reserve(n);
    // All n keys now sit in n different entries, so each optional holds a value.
    for (const auto& key : occupant) layout.key_at_entry.push_back(*key);
    return layout;
}

}  // namespace

KeyHashes hash_key(uint64_t table_key, std::string_view key) {
    const Hash128 hash = siphash13_128(0, table_key, key);
    return {static_cast<uint32_t>(hash.h1 >> 32), static_cast<uint32_t>(hash.h1),
            static_cast<uint32_t>(hash.h2)};
}

// Sums wrap at 32 bits by design of unsigned arithmetic. With d1 = 2, d2 = 3, f1 = 10, f2 = 4 and
// 11 entries, 3 + 20 + 4 = 27 gives entry 5. The displacement list must not be empty.
uint32_t entry_index(const KeyHashes& hashes, std::span<const DisplacementPair> displacements,
                     size_t entry_count) {
    const DisplacementPair& pair = displacements[hashes.g % displacements.size()];
    const uint32_t displaced = pair.d2 + hashes.f1 * pair.d1 + hashes.f2;
    return static_cast<uint32_t>(displaced % entry_count);
}

PerfectHashLayout build_perfect_hash(std::span<const std::string> keys) {
    std::unordered_set<std::string_view> seen;
    // Equal keys hash alike under every table key, so without this check the search below would
    // never end.
    for (const auto& key : keys)
        if (!seen.insert(key).second) throw std::invalid_argument("duplicate key: " + key);
    if (keys.empty()) return {};

    // The standard fixes this generator's output for a given seed.
    std::mt19937_64 candidates(search_seed);
    for (;;) {
        if (auto layout = try_table_key(candidates(), keys)) return std::move(*layout);
    }
}

}  // namespace config
