// x to the power y with bit-identical results on every target.
#pragma once

namespace solver {

// IEEE 754 pow semantics (a negative base with a fractional exponent gives
// not-a-number), error below 0.54 ulp.
double ieeePow(double x, double y);

}  // namespace solver
