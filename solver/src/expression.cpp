/*
 * Parses an expression by recursive descent, one method per precedence level, from sums down to
 * single operands. Each rule appends its operands' nodes before its own, which yields the
 * post-order that evaluation depends on, and hands back the index of its result through out. A
 * rule that returns false has recorded an error, and parsing is then abandoned with no attempt to
 * recover.
 */
#include "expression.hpp"

#include <optional>

#include "tokenizer.hpp"

namespace solver {
namespace {

struct Parser {
    const std::vector<Token>& tokens;
    std::size_t pos = 0;
    int depth = 0;
    Expr expr;
    std::optional<std::string> error;

    // There is no bounds check, so the token list must end with a token that no rule consumes.
    const Token& peek() const { return tokens[pos]; }
    bool atOp(std::string_view op) const { return peek().kind == TokenKind::Op && peek().text == op; }

    // Returns the new node's index rather than a reference, because a growing vector may move its
    // nodes.
    std::uint32_t add(ExprNode node) {
        expr.nodes.push_back(std::move(node));
        return static_cast<std::uint32_t>(expr.nodes.size() - 1);
    }

    std::uint32_t binary(BinaryOp op, std::uint32_t left, std::uint32_t right) {
        return add({ExprKind::Operation, 0.0, {}, op, {left, right}});
    }

    // Keeps the first message, and returns false so that a rule can report and give up in one
    // statement.
    bool fail(std::string text) {
        if (!error) error = std::move(text);
        return false;
    }

    bool expression(std::uint32_t& out) {
        if (!term(out)) return false;
        while (atOp("+") || atOp("-")) {
            const BinaryOp op = peek().text == "+" ? BinaryOp::Add : BinaryOp::Sub;
            ++pos;
            std::uint32_t right;
            if (!term(right)) return false;
            // Folding the result into the left operand makes equal operators group leftwards: 8 -
            // 3 - 2 becomes (8 - 3) - 2, which is 3.
            out = binary(op, out, right);
        }
        return true;
    }

    bool term(std::uint32_t& out) {
        if (!power(out)) return false;
        while (atOp("*") || atOp("/")) {
            const BinaryOp op = peek().text == "*" ? BinaryOp::Mul : BinaryOp::Div;
            ++pos;
            std::uint32_t right;
            if (!power(right)) return false;
            out = binary(op, out, right);
        }
        return true;
    }

    // Every nested parenthesis, call argument and exponent passes through here, so this one
    // counter bounds the recursion. A number inside 99 parentheses reaches depth 100 and is
    // accepted; one more pair is refused. The early returns skip the decrement, which does no harm
    // because a failure ends the parse.
    bool power(std::uint32_t& out) {
        if (++depth > kMaxNestingDepth) return fail("Anidamiento excesivo");
        if (atOp("-")) {
            ++pos;
            // A leading minus is 0 minus the primary; the 0 comes first in post-order.
            const std::uint32_t zero = add({ExprKind::Literal, 0.0, {}, BinaryOp::Add, {}});
            std::uint32_t operand;
            // Only a primary is taken, so the minus binds tighter than the power: -2 ** 2 is (0 -
            // 2) ** 2, which is 4. A second minus directly after the first is rejected.
            if (!primary(operand)) return false;
            out = binary(BinaryOp::Sub, zero, operand);
        } else if (!primary(out)) {
            return false;
        }
        if (atOp("**")) {
            ++pos;
            std::uint32_t exponent;
            // Recursing instead of looping groups powers to the right, so 2 ** 3 ** 2 is 2 ** 9,
            // or 512. It also lets an exponent carry its own minus, as in 2 ** -1.
            if (!power(exponent)) return false;
            out = binary(BinaryOp::Pow, out, exponent);
        }
        --depth;
        return true;
    }

    bool expectClosing() {
        if (peek().kind == TokenKind::RParen) {
            ++pos;
            return true;
        }
        return fail("Se esperaba ')', se encontró '" + describeToken(peek()) + "'");
    }

    bool primary(std::uint32_t& out) {
        // The reference stays valid after pos advances, because the token list is not changed
        // during parsing; the name is still read from it below.
        const Token& token = peek();
        switch (token.kind) {
            case TokenKind::Number:
                ++pos;
                out = add({ExprKind::Literal, token.value, {}, BinaryOp::Add, {}});
                return true;
            case TokenKind::Id: {
                ++pos;
                // A name is a call only if a parenthesis follows; whether the function exists is
                // not checked here.
                if (peek().kind != TokenKind::LParen) {
                    out = add({ExprKind::Variable, 0.0, token.text, BinaryOp::Add, {}});
                    return true;
                }
                ++pos;
                std::vector<std::uint32_t> arguments;
                // An empty argument list is accepted, but after a comma another expression is
                // required.
                if (peek().kind != TokenKind::RParen) {
                    for (;;) {
                        std::uint32_t argument;
                        if (!expression(argument)) return false;
                        arguments.push_back(argument);
                        if (peek().kind != TokenKind::Comma) break;
                        ++pos;
                    }
                }
                if (!expectClosing()) return false;
                out = add({ExprKind::Call, 0.0, token.text, BinaryOp::Add, std::move(arguments)});
                return true;
            }
            case TokenKind::LParen: {
                ++pos;
                std::uint32_t inner;
                if (!expression(inner)) return false;
                if (!expectClosing()) return false;
                out = add({ExprKind::Parens, 0.0, {}, BinaryOp::Add, {inner}});
                return true;
            }
            default:
                return fail("Token inesperado: " + describeToken(token));
        }
    }
};

}  // namespace

std::variant<Expr, std::string> parseExpression(std::string_view text) {
    const std::vector<Token> tokens = tokenizeExpression(text);
    Parser parser{tokens, 0, 0, {}, std::nullopt};
    std::uint32_t root;
    // Tokens after the first complete expression are ignored.
    if (!parser.expression(root)) return *parser.error;
    return std::move(parser.expr);
}

void collectVariables(const Expr& expr, std::set<std::string>& names) {
    for (const ExprNode& node : expr.nodes) {
        if (node.kind == ExprKind::Variable) names.insert(node.name);
    }
}

}  // namespace solver
