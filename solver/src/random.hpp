// The Xoshiro128++ generator and the draws made from it.
#pragma once

#include <cstdint>

namespace solver {

// Defined here so the draws inline: the evolution and the Monte Carlo sampling
// make one or more per free variable and point.
struct Xoshiro128pp {
    std::uint32_t s0, s1, s2, s3;

    std::uint32_t next() {
        const std::uint32_t result = rotl(s0 + s3, 7) + s0;
        const std::uint32_t t = s1 << 9;
        s2 ^= s0;
        s3 ^= s1;
        s1 ^= s2;
        s0 ^= s3;
        s2 ^= t;
        s3 = rotl(s3, 11);
        return result;
    }

    // First output is the low half.
    std::uint64_t next64() {
        const std::uint64_t low = next();
        const std::uint64_t high = next();
        return (high << 32) | low;
    }

private:
    static std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
};

inline constexpr Xoshiro128pp kOptimiserSeed{0x2FEB6E95u, 0xBDD73226u, 0xB266F103u, 0x28EFE333u};
inline constexpr Xoshiro128pp kMonteCarloSeed{0x7B1DCDAFu, 0xE220A839u, 0xA1B965F4u, 0x6E789E6Au};

// Callers check sampleable(lo, hi) first.
bool sampleable(double lo, double hi);

inline double drawInRange(Xoshiro128pp& rng, double lo, double hi) {
    const double f = static_cast<double>(rng.next64() >> 12) * 0x1p-52;
    return lo + (hi - lo) * f;
}

inline double drawUnit(Xoshiro128pp& rng) { return static_cast<double>(rng.next64() >> 11) * 0x1p-53; }

std::uint32_t drawIndex(Xoshiro128pp& rng, std::uint32_t m);

}  // namespace solver
