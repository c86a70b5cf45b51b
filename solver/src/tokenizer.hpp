// Splits an expression text into tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace solver {

enum class TokenKind { Number, Id, Op, Comma, LParen, RParen, Colon, Eof };

struct Token {
    TokenKind kind;
    double value = 0.0;  // Number
    std::string text;    // Id and Op
};

std::vector<Token> tokenizeExpression(std::string_view text);

// "Number(2)", "Id(x)", "Op(+)", "Comma", ..., "Eof"
std::string describeToken(const Token& token);

}  // namespace solver
