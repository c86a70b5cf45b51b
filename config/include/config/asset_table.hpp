#pragma once
// The front-end files compiled into the program, Brotli-compressed, behind a
// perfect-hash map. The data is produced at build time by asset_table_gen.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace config {

struct DisplacementPair {
    uint32_t d1;
    uint32_t d2;
};

struct AssetEntry {
    std::string_view key;                 // "/index.html", "/_app/env.js", ...
    std::span<const uint8_t> compressed;  // one Brotli stream
};

enum class HashKind { script, style };

struct ScriptHash {
    HashKind kind;
    std::string_view text;  // "'sha256-<base64>'"
};

struct EmbeddedAssetTable {
    uint64_t table_key = 0;
    std::span<const DisplacementPair> displacements;
    std::span<const AssetEntry> entries;
    std::span<const ScriptHash> script_hashes;
    // The content-security policy the asset scheme sends with every file, made
    // at build time from the pages' inline scripts and the build's backend address.
    std::string_view content_security_policy;
};

// The table compiled into this program.
EmbeddedAssetTable embedded_asset_table();

// Uncompressed bytes of the asset with exactly this key; absent when the key is
// not in the table or its bytes do not decompress.
std::optional<std::string> lookup_asset(const EmbeddedAssetTable& table, std::string_view key);

struct ResolvedAsset {
    std::string key;    // the key that answered, e.g. "/ramos/index.html"
    std::string bytes;  // uncompressed
};

// Answers a page request path with the fallback order path, path + ".html",
// path + "/index.html", "/index.html". Absent only when "/index.html" is.
std::optional<ResolvedAsset> resolve_request(const EmbeddedAssetTable& table, std::string_view path);

}  // namespace config
