/*
 * Turns one script line into a domain, an assignment or a constraint, or into nothing when it fits
 * none of them. An optional label is removed first, then the forms are tried in that order, and
 * the first that applies wins. Every statement keeps the complete line, label included, as its raw
 * text.
 */
#include "statement.hpp"

#include "number.hpp"
#include "unicode.hpp"

namespace solver {
namespace {

// Any of these before the colon means that part is an expression or a domain, not a label, and the
// colon then stays in the text.
constexpr std::string_view kLabelForbidden = "=<>+-*/()[]";

// Splits the names at commas: "x, y" gives two names. An empty piece between commas is kept as an
// empty name.
std::optional<Statement> parseDomain(std::string_view raw, std::string_view namesPart, std::string_view boundsPart) {
    const auto bounds = parseBounds(boundsPart);
    if (!bounds) return std::nullopt;
    Domain domain{{}, bounds->first, bounds->second, std::string(raw)};
    for (std::size_t start = 0;;) {
        const std::size_t comma = namesPart.find(',', start);
        // At the last name comma is npos, so the length is huge and substr cuts it at the end of
        // the text.
        domain.names.emplace_back(unicode::trim(namesPart.substr(start, comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return domain;
}

// The first character must be an underscore or a letter; later ones may be any identifier
// character.
bool isAssignmentTarget(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c;
        const std::size_t length = unicode::decode(text, pos, c);
        if (pos == 0 ? !(c == '_' || unicode::isAlphabetic(c)) : !unicode::isIdentifierChar(c)) return false;
        pos += length;
    }
    return true;
}

}  // namespace

// Two-character operators come first, since looking for ">" first would find the one inside ">=".
std::optional<SplitComparison> splitConstraint(std::string_view text) {
    static constexpr std::pair<std::string_view, CompareOp> kOperators[] = {
        {">=", CompareOp::Ge}, {"<=", CompareOp::Le}, {"==", CompareOp::Eq}, {">", CompareOp::Gt}, {"<", CompareOp::Lt}};
    for (const auto& [symbol, op] : kOperators) {
        const std::size_t at = text.find(symbol);
        if (at == std::string_view::npos) continue;
        const std::string_view left = unicode::trim(text.substr(0, at));
        const std::string_view right = unicode::trim(text.substr(at + symbol.size()));
        if (left.empty() || right.empty()) continue;
        // A comparison sign left on either side rejects that split. "0 <= x <= 5" fails at "<="
        // because the right side is "x <= 5", fails again at "<", and so yields nothing.
        if (left.find_first_of("<=>") != std::string_view::npos) continue;
        if (right.find_first_of("<=>") != std::string_view::npos) continue;
        return SplitComparison{left, op, right};
    }
    return std::nullopt;
}

// Splits at the first comma, so "[0, 5, 9]" fails because "5, 9" is not a number. The order of the
// limits is not checked here: "[5, 2]" and infinite limits are returned as read.
std::optional<std::pair<double, double>> parseBounds(std::string_view text) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    const std::string_view inner = unicode::trim(text.substr(1, text.size() - 2));
    const std::size_t comma = inner.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto lo = parseDecimal(unicode::trim(inner.substr(0, comma)));
    const auto hi = parseDecimal(unicode::trim(inner.substr(comma + 1)));
    if (!lo || !hi) return std::nullopt;
    return std::pair{*lo, *hi};
}

std::optional<Statement> parseScriptLine(std::string_view line) {
    if (line.size() > kMaxLineBytes) return std::nullopt;

    std::optional<std::string> label;
    std::string_view text = line;
    const std::size_t colon = line.find(':');
    // A colon directly followed by another one does not end a label.
    if (colon != std::string_view::npos && !(colon + 1 < line.size() && line[colon + 1] == ':')) {
        const std::string_view candidate = unicode::trim(line.substr(0, colon));
        if (!candidate.empty() && candidate.find_first_of(kLabelForbidden) == std::string_view::npos) {
            label = std::string(candidate);
            text = unicode::trim(line.substr(colon + 1));
        }
    }
    // Checked after the label is removed, so it applies to the statement only.
    if (text.find(';') != std::string_view::npos) return std::nullopt;

    // The lower-case copy serves this test alone. Positions are taken from the original text,
    // because changing case can change the byte length of a character.
    if (unicode::toLowerText(text).starts_with("dominio")) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            char32_t c;
            const std::size_t length = unicode::decode(text, pos, c);
            // Skips the entire leading word, so a longer word that starts with "dominio" is
            // accepted as the keyword too.
            if (!unicode::isAlphabetic(c)) break;
            pos += length;
        }
        const std::string_view rest = unicode::trim(text.substr(pos));
        const std::size_t bracket = rest.find('[');
        if (bracket == std::string_view::npos) return std::nullopt;
        // Commas left before the bracket are dropped, so "dominio x, y, [0, 1]" does not gain an
        // empty third name.
        std::string_view names = unicode::trim(rest.substr(0, bracket));
        while (!names.empty() && names.back() == ',') names.remove_suffix(1);
        return parseDomain(line, unicode::trim(names), unicode::trim(rest.substr(bracket)));
    }
    if (const std::size_t in = text.find(" in ["); in != std::string_view::npos) {
        // The match is five bytes long, so adding 4 lands on the "[" that parseBounds expects.
        return parseDomain(line, unicode::trim(text.substr(0, in)), unicode::trim(text.substr(in + 4)));
    }

    if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
        // Tells a lone "=" from the one inside "<=", ">=", "!=" or "==".
        const bool comparison = (eq > 0 && (text[eq - 1] == '<' || text[eq - 1] == '>' || text[eq - 1] == '!')) ||
                                (eq + 1 < text.size() && text[eq + 1] == '=');
        if (!comparison) {
            const std::string_view target = unicode::trim(text.substr(0, eq));
            const std::string_view value = unicode::trim(text.substr(eq + 1));
            // A value that is itself a comparison is no assignment. "a = b > 3" falls through and
            // is then refused as a constraint, as its left side still holds "=".
            if (isAssignmentTarget(target) && !splitConstraint(value)) {
                auto parsed = parseExpression(value);
                if (auto* expr = std::get_if<Expr>(&parsed)) {
                    return Assignment{label, std::string(target), std::move(*expr), std::string(line)};
                }
            }
        }
    }

    const auto split = splitConstraint(text);
    if (!split) return std::nullopt;
    auto lhs = parseExpression(split->left);
    auto rhs = parseExpression(split->right);
    if (!std::holds_alternative<Expr>(lhs) || !std::holds_alternative<Expr>(rhs)) return std::nullopt;
    return Constraint{split->op, label, std::move(std::get<Expr>(lhs)), std::move(std::get<Expr>(rhs)),
                      std::string(line)};
}

}  // namespace solver
