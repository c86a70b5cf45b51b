/*
 * Checks the whole text against the number syntax by hand and only then lets strtod convert it.
 * strtod alone would accept a valid prefix and other forms such as hexadecimal.
 */
#include "number.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace solver {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only text is folded to lower case, and only its ASCII letters, so word must be given in lower
// case.
bool equalsIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // The words are tested before the digit scan, which would reject them for having no digits.
    if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity")) {
        const double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    if (equalsIgnoringCase(body, "nan")) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return negative ? -nan : nan;
    }
    std::size_t i = 0;
    // Counts digits on both sides of the point, so ".5" and "5." pass while "." alone has none and
    // fails.
    std::size_t digits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && isDigit(body[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < body.size() && isDigit(body[i])) ++i, ++exponentDigits;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are rejected.
        if (exponentDigits == 0) return std::nullopt;
    }
    // Leftover characters reject the text: "1.2.3" stops at the second point.
    if (i != body.size()) return std::nullopt;
    // The syntax is checked above, so strtod sees only what it reads in full.
    const std::string copy(text);
    // strtod needs the terminating null that a string_view does not promise. The copy includes the
    // sign, and a value too large, such as 1e999, becomes infinity.
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace solver
