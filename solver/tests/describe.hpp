// Compact text forms of parsed statements, for table-driven assertions.
#pragma once

#include <cstdio>
#include <string>

#include "statement.hpp"

namespace solver::testing {

// %g keeps six significant digits and drops trailing zeros, so 10.0 reads as 10 and .5 as 0.5.
// Infinities and not-a-number read as inf and nan.
inline std::string describeNumber(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Follows child indices down from one node. Written parentheses have their own node and show as
// paren(...), while each operation gets plain ones, so (a + b) reads as paren((a + b)) and the
// grouping by precedence is visible.
inline std::string describeNode(const Expr& expr, std::uint32_t index) {
    const ExprNode& node = expr.nodes[index];
    switch (node.kind) {
        case ExprKind::Literal: return describeNumber(node.value);
        case ExprKind::Variable: return node.name;
        case ExprKind::Parens: return "paren(" + describeNode(expr, node.children[0]) + ")";
        case ExprKind::Call: {
            std::string text = node.name + "(";
            for (std::size_t i = 0; i < node.children.size(); ++i) {
                if (i) text += ", ";
                text += describeNode(expr, node.children[i]);
            }
            return text + ")";
        }
        case ExprKind::Operation: {
            // Indexed by the numeric value of the operator, so the order here must match the enum.
            static const char* symbols[] = {"+", "-", "*", "/", "**"};
            return "(" + describeNode(expr, node.children[0]) + " " + symbols[static_cast<int>(node.op)] + " " +
                   describeNode(expr, node.children[1]) + ")";
        }
    }
    return "?";
}

// The root is the last node of the array, so the expression must hold at least one node.
inline std::string describe(const Expr& expr) {
    return describeNode(expr, static_cast<std::uint32_t>(expr.nodes.size() - 1));
}

inline std::string describe(const std::optional<Statement>& statement) {
    if (!statement) return "unparseable";
    if (const auto* d = std::get_if<Domain>(&*statement)) {
        std::string text = "domain";
        // The angle brackets make an empty name visible as <>.
        for (const auto& name : d->names) text += " <" + name + ">";
        return text + " " + describeNumber(d->lo) + " " + describeNumber(d->hi);
    }
    if (const auto* a = std::get_if<Assignment>(&*statement)) {
        return "assign " + (a->label ? "[" + *a->label + "] " : std::string()) + a->name + " = " + describe(a->expr);
    }
    const auto& c = std::get<Constraint>(*statement);
    // Indexed by the comparison's enum value, like the operator symbols above.
    static const char* ops[] = {">=", "<=", ">", "<", "=="};
    return "constraint " + (c.label ? "[" + *c.label + "] " : std::string()) + describe(c.lhs) + " " +
           ops[static_cast<int>(c.op)] + " " + describe(c.rhs);
}

}  // namespace solver::testing
