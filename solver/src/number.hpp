// The decimal number syntax shared by bounds and number tokens.
#pragma once

#include <optional>
#include <string_view>

namespace solver {

// Optional sign, digits with an optional fraction (".5" and "5." included),
// optional exponent; or inf, infinity, nan in any letter case. Nothing else.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace solver
