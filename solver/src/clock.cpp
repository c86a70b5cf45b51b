/*
 * Gives the solver its millisecond time readings, choosing the clock at compile time.
 */
#include <chrono>

#include "solver/solver.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace solver {

double hostMillis() {
#ifdef __EMSCRIPTEN__
    return emscripten_get_now();
#else
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // A double count keeps fractions: 1,500,000 ns gives 1.5.
    return std::chrono::duration<double, std::milli>(now).count();
#endif
}

}  // namespace solver
