// Expression trees and the expression grammar.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace solver {

enum class ExprKind { Literal, Variable, Operation, Parens, Call };
enum class BinaryOp { Add, Sub, Mul, Div, Pow };

// One element of a tree. Children are indices into the owning Expr's nodes
// and always precede their parent, so the node list is the post-order of the
// tree: evaluation and destruction never need recursion.
struct ExprNode {
    ExprKind kind;
    double value = 0.0;                 // Literal
    std::string name;                   // Variable, Call
    BinaryOp op = BinaryOp::Add;        // Operation
    std::vector<std::uint32_t> children;  // Operation: left, right; Parens: inner; Call: arguments
};

struct Expr {
    std::vector<ExprNode> nodes;  // the last node is the root
    const ExprNode& root() const { return nodes.back(); }
};

// Deeper nesting (parentheses, calls, chained powers) makes a line unreadable,
// so that no script can exhaust the stack.
inline constexpr int kMaxNestingDepth = 100;

// The expression, or the parse-error text.
std::variant<Expr, std::string> parseExpression(std::string_view text);

// Adds the name of every Variable (function names are not variables).
void collectVariables(const Expr& expr, std::set<std::string>& names);

}  // namespace solver
