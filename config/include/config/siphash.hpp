#pragma once
// SipHash with 128-bit output, generic over its round counts. The asset table
// uses SipHash-1-3; SipHash-2-4 is the variant with published test vectors.
#include <cstdint>
#include <span>
#include <string_view>

namespace config {

struct Hash128 {
    uint64_t h1;  // first output word
    uint64_t h2;  // second output word
};

template <int CompressionRounds, int FinalizationRounds>
Hash128 siphash128(uint64_t k0, uint64_t k1, std::span<const uint8_t> message);

// The variant the asset table hashes its keys with.
inline Hash128 siphash13_128(uint64_t k0, uint64_t k1, std::string_view message) {
    return siphash128<1, 3>(
        k0, k1, {reinterpret_cast<const uint8_t*>(message.data()), message.size()});
}

extern template Hash128 siphash128<1, 3>(uint64_t, uint64_t, std::span<const uint8_t>);
extern template Hash128 siphash128<2, 4>(uint64_t, uint64_t, std::span<const uint8_t>);

}  // namespace config
