/*
 * Hashes a byte span under two 64-bit key words into two 64-bit halves, as SipHash with 128-bit
 * output. The key seeds four state words, compress mixes in eight message bytes at a time, and two
 * finalisation passes over the same state give one half each.
 */
#include "config/siphash.hpp"

#include <bit>

namespace config {
namespace {

struct SipState {
    uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
};

template <int Rounds>
void compress(SipState& s, uint64_t word) {
    s.v3 ^= word;
    for (int i = 0; i < Rounds; ++i) s.round();
    s.v0 ^= word;
}

// Shifts in p[7] first and p[0] last, so the word is little-endian on every host and p needs no
// alignment, only eight readable bytes.
uint64_t load_le64(const uint8_t* p) {
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
    return word;
}

}  // namespace

template <int CompressionRounds, int FinalizationRounds>
Hash128 siphash128(uint64_t k0, uint64_t k1, std::span<const uint8_t> message) {
    SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL,
               k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
    s.v1 ^= 0xee;  // marks the 128-bit output variant

    const size_t full = message.size() & ~size_t{7};
    for (size_t i = 0; i < full; i += 8) compress<CompressionRounds>(s, load_le64(message.data() + i));

    // The top byte is the length modulo 256, the rest the tail. For 10 bytes, full is 8 and the
    // word is 10 << 56 | message[9] << 8 | message[8]. An empty message still compresses this
    // word.
    uint64_t last = uint64_t(message.size() & 0xff) << 56;
    for (size_t i = full; i < message.size(); ++i) last |= uint64_t(message[i]) << (8 * (i - full));
    compress<CompressionRounds>(s, last);

    s.v2 ^= 0xee;
    for (int i = 0; i < FinalizationRounds; ++i) s.round();
    const uint64_t h1 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    s.v1 ^= 0xdd;
    for (int i = 0; i < FinalizationRounds; ++i) s.round();
    const uint64_t h2 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return {h1, h2};
}

template Hash128 siphash128<1, 3>(uint64_t, uint64_t, std::span<const uint8_t>);
template Hash128 siphash128<2, 4>(uint64_t, uint64_t, std::span<const uint8_t>);

}  // namespace config
