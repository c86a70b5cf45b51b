/*
 * Tests whether a range has a finite, non-negative width, and scales 32-bit outputs to an index
 * below a non-zero m.
 */
#include "random.hpp"

#include <cmath>

namespace solver {

bool sampleable(double lo, double hi) { return lo <= hi && std::isfinite(hi - lo); }

std::uint32_t drawIndex(Xoshiro128pp& rng, std::uint32_t m) {
    const std::uint64_t product = static_cast<std::uint64_t>(rng.next()) * m;
    std::uint32_t result = static_cast<std::uint32_t>(product >> 32);
    const std::uint32_t remainder = static_cast<std::uint32_t>(product);
    // Only a remainder this large can be carried over by the second draw's extra bits.
    if (remainder > (std::uint64_t{1} << 32) - m) {
        const std::uint64_t second = static_cast<std::uint64_t>(rng.next()) * m;
        if (static_cast<std::uint64_t>(remainder) + (second >> 32) > 0xFFFFFFFFu) ++result;
    }
    return result;
}

}  // namespace solver
