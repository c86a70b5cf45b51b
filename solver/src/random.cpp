#include "random.hpp"

#include <cmath>

namespace solver {
namespace {

std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

std::uint32_t Xoshiro128pp::next() {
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

std::uint64_t Xoshiro128pp::next64() {
    const std::uint64_t low = next();
    const std::uint64_t high = next();
    return (high << 32) | low;
}

bool sampleable(double lo, double hi) { return lo <= hi && std::isfinite(hi - lo); }

double drawInRange(Xoshiro128pp& rng, double lo, double hi) {
    const double f = static_cast<double>(rng.next64() >> 12) * 0x1p-52;
    return lo + (hi - lo) * f;
}

double drawUnit(Xoshiro128pp& rng) { return static_cast<double>(rng.next64() >> 11) * 0x1p-53; }

std::uint32_t drawIndex(Xoshiro128pp& rng, std::uint32_t m) {
    const std::uint64_t product = static_cast<std::uint64_t>(rng.next()) * m;
    std::uint32_t result = static_cast<std::uint32_t>(product >> 32);
    const std::uint32_t remainder = static_cast<std::uint32_t>(product);
    if (remainder > (std::uint64_t{1} << 32) - m) {
        const std::uint64_t second = static_cast<std::uint64_t>(rng.next()) * m;
        if (static_cast<std::uint64_t>(remainder) + (second >> 32) > 0xFFFFFFFFu) ++result;
    }
    return result;
}

}  // namespace solver
