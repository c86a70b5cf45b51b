/*
 * Turns a page request path into the uncompressed bytes of an embedded file. resolve_request
 * cleans the path and builds candidate keys, lookup_asset finds each key through the perfect hash,
 * and decompress unpacks the entry. Failures travel back as an empty optional, so a missing file
 * and a corrupt one look alike and both lead to the next candidate. No state is kept between
 * calls.
 */
#include "config/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

#include "config/perfect_hash.hpp"

namespace config {
namespace {

constexpr size_t decode_chunk = 4096;

// A value that is not exactly one complete Brotli stream counts as corrupt.
std::optional<std::string> decompress(std::span<const uint8_t> compressed) {
    // The unique_ptr destroys the decoder on every return path below.
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;

    std::string output;
    output.reserve(compressed.size());
    std::array<uint8_t, decode_chunk> buffer;
    size_t consumed = 0;
    for (;;) {
        // Feeds at most 4096 bytes per round; the decoder keeps its state between rounds, so a
        // stream of 10000 bytes goes in as 4096, 4096 and 1808.
        const size_t chunk = std::min(decode_chunk, compressed.size() - consumed);
        const uint8_t* next_in = compressed.data() + consumed;
        size_t avail_in = chunk;
        BrotliDecoderResult result;
        // One input chunk can expand to far more than the buffer holds, so the buffer is drained
        // until the decoder stops asking for output space.
        do {
            uint8_t* next_out = buffer.data();
            size_t avail_out = buffer.size();
            result = BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out,
                                                   &next_out, nullptr);
            output.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - avail_out);
        } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
        consumed += chunk - avail_in;

        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            // Bytes left over after the end of the stream make the value corrupt.
            if (consumed != compressed.size()) return std::nullopt;
            return output;
        }
        // Here the decoder wants more input. If none is left, the stream is cut short; this also
        // ends the loop for an empty value.
        if (result == BROTLI_DECODER_RESULT_ERROR || consumed == compressed.size())
            return std::nullopt;
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so "%4" at the end is copied as it is. Decoded
        // bytes are not scanned again: "%2541" becomes "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return bytes;
}

// Every maximal ill-formed subsequence becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes) {
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        if (lead < 0x80) {
            text.push_back(bytes[i++]);
            continue;
        }
        // Stays 0 for bytes that cannot start a sequence: stray continuation bytes, 0xC0, 0xC1 and
        // everything above 0xF4.
        size_t length = 0;
        uint8_t second_min = 0x80, second_max = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // The narrower second-byte ranges shut out overlong forms (0xE0, 0xF0), surrogates
            // (0xED) and values above U+10FFFF (0xF4).
            if (lead == 0xE0) second_min = 0xA0;
            if (lead == 0xED) second_max = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) second_min = 0x90;
            if (lead == 0xF4) second_max = 0x8F;
        }
        if (length == 0) {
            text += replacement;
            ++i;
            continue;
        }
        size_t valid = 1;
        while (valid < length && i + valid < bytes.size()) {
            const auto next = static_cast<uint8_t>(bytes[i + valid]);
            const uint8_t low = valid == 1 ? second_min : 0x80;
            const uint8_t high = valid == 1 ? second_max : 0xBF;
            if (next < low || next > high) break;
            ++valid;
        }
        if (valid == length) {
            text.append(bytes.substr(i, length));
        } else {
            text += replacement;
        }
        // Skips only the bytes that fitted, so E2 82 41 gives one replacement and then "A". valid
        // is at least 1, so the loop moves on.
        i += valid;
    }
    return text;
}

}  // namespace

std::optional<std::string> lookup_asset(const EmbeddedAssetTable& table, std::string_view key) {
    // Both sizes are used as divisors in entry_index, so neither may be zero.
    if (table.entries.empty() || table.displacements.empty()) return std::nullopt;
    const uint32_t index =
        entry_index(hash_key(table.table_key, key), table.displacements, table.entries.size());
    const AssetEntry& entry = table.entries[index];
    // The hash sends unknown keys to some entry as well; only this comparison tells a hit from a
    // miss.
    if (entry.key != key) return std::nullopt;
    return decompress(entry.compressed);
}

std::optional<ResolvedAsset> resolve_request(const EmbeddedAssetTable& table,
                                             std::string_view path) {
    // Removes one slash before decoding, so "/ramos/" and "/ramos" ask for the same keys, while an
    // encoded slash at the end is kept.
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string relative = utf8_lossy(percent_decode(path));
    if (relative.empty()) {
        relative = "index.html";
    } else if (relative.front() == '/') {
        relative.erase(0, 1);
    }

    const std::string key = "/" + relative;
    // For "/ramos" this tries "/ramos", "/ramos.html", "/ramos/index.html" and "/index.html". The
    // loop variable is a copy, which is why the matching key can be moved out.
    for (std::string candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
        if (auto bytes = lookup_asset(table, candidate))
            return ResolvedAsset{std::move(candidate), std::move(*bytes)};
    }
    return std::nullopt;
}

}  // namespace config
