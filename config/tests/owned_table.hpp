/*
 * Builds a lookup table from key and value pairs without running the generator. The constructor
 * takes over the pairs and orders the entries by the layout from build_perfect_hash, and table()
 * hands out a view of that storage. Values are stored as given, so callers compress them first,
 * for example with brotli().
 */
#pragma once
// A small asset table built in memory for tests, with the same layout the build
// step produces.
#include <brotli/encode.h>

#include <string>
#include <utility>
#include <vector>

#include "config/asset_table.hpp"
#include "config/perfect_hash.hpp"

namespace config::testing {

// The buffer starts at the encoder's worst-case size and is then cut to the length written back
// into size.
inline std::string brotli(const std::string& bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

class OwnedTable {
public:
    // Each pair is a key and its stored (already compressed) value.
    explicit OwnedTable(std::vector<std::pair<std::string, std::string>> stored)
        : stored_(std::move(stored)) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : stored_) keys.push_back(key);
        layout_ = build_perfect_hash(keys);
        for (const size_t index : layout_.key_at_entry) {
            // Bound by reference on purpose: the entry points into stored_, which must not change
            // afterwards.
            const auto& [key, value] = stored_[index];
            entries_.push_back(
                {key, {reinterpret_cast<const uint8_t*>(value.data()), value.size()}});
        }
    }
    // A copy's entries would still point into the source object's strings.
    OwnedTable(const OwnedTable&) = delete;
    OwnedTable& operator=(const OwnedTable&) = delete;

    // The result is valid only while this object lives.
    EmbeddedAssetTable table() const {
        return {layout_.table_key, layout_.displacements, entries_, {}, {}};
    }

private:
    std::vector<std::pair<std::string, std::string>> stored_;
    PerfectHashLayout layout_;
    std::vector<AssetEntry> entries_;
};

}  // namespace config::testing
