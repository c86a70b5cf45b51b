// The Xoshiro128++ generator and the draws made from it.
#pragma once

#include <cstdint>

namespace solver {

struct Xoshiro128pp {
    std::uint32_t s0, s1, s2, s3;

    std::uint32_t next();
    std::uint64_t next64();  // first output is the low half
};

inline constexpr Xoshiro128pp kOptimiserSeed{0x2FEB6E95u, 0xBDD73226u, 0xB266F103u, 0x28EFE333u};
inline constexpr Xoshiro128pp kMonteCarloSeed{0x7B1DCDAFu, 0xE220A839u, 0xA1B965F4u, 0x6E789E6Au};

// Callers check sampleable(lo, hi) first.
bool sampleable(double lo, double hi);
double drawInRange(Xoshiro128pp& rng, double lo, double hi);
double drawUnit(Xoshiro128pp& rng);
std::uint32_t drawIndex(Xoshiro128pp& rng, std::uint32_t m);

}  // namespace solver
