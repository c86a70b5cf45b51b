// Reading one statement line: domains, assignments and constraints.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "expression.hpp"

namespace solver {

enum class CompareOp { Ge, Le, Gt, Lt, Eq };

struct Domain {
    std::vector<std::string> names;
    double lo;
    double hi;
    std::string raw;
};

struct Assignment {
    std::optional<std::string> label;
    std::string name;
    Expr expr;
    std::string raw;
};

struct Constraint {
    CompareOp op;
    std::optional<std::string> label;
    Expr lhs;
    Expr rhs;
    std::string raw;
};

using Statement = std::variant<Domain, Assignment, Constraint>;

// Longer statement lines are unreadable, which bounds the work per line.
inline constexpr std::size_t kMaxLineBytes = 10000;

// lineText is trimmed, non-empty and not a comment; nothing means unparseable.
std::optional<Statement> parseScriptLine(std::string_view lineText);

struct SplitComparison {
    std::string_view left;
    CompareOp op;
    std::string_view right;
};

std::optional<SplitComparison> splitConstraint(std::string_view text);

std::optional<std::pair<double, double>> parseBounds(std::string_view text);

}  // namespace solver
