/*
 * Cuts expression text into tokens in one pass from left to right, without ever failing:
 * characters it does not know are dropped. At each position it tries white space, numbers, names,
 * two-character operators and single characters, in that order. The list always ends with an Eof
 * token, so empty text gives just that one.
 */
#include "tokenizer.hpp"

#include <cstdio>

#include "number.hpp"
#include "unicode.hpp"

namespace solver {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<Token> tokenizeExpression(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c;
        const std::size_t length = unicode::decode(text, pos, c);
        if (unicode::isWhiteSpace(c)) {
            pos += length;
            continue;
        }
        // The first byte is enough for the ASCII tests, since UTF-8 uses no ASCII byte inside a
        // longer character.
        const char ch = text[pos];
        // A point starts a number only before a digit, so ".5" is one token and a lone "." is
        // skipped. Signs and exponents are not part of the run: "1e5" becomes Number 1 and the
        // name "e5".
        if (isAsciiDigit(ch) || (ch == '.' && pos + 1 < text.size() && isAsciiDigit(text[pos + 1]))) {
            std::size_t end = pos;
            while (end < text.size() && (isAsciiDigit(text[end]) || text[end] == '.')) ++end;
            // A run such as 1.2.3 is not a number and counts as 0.
            tokens.push_back({TokenKind::Number, parseDecimal(text.substr(pos, end - pos)).value_or(0.0), {}});
            pos = end;
            continue;
        }
        // Reached only when no digit starts here, so "2x" gives Number 2 and then the name "x".
        if (c == '_' || unicode::isAlphabetic(c)) {
            std::size_t end = pos + length;
            while (end < text.size()) {
                char32_t next;
                const std::size_t nextLength = unicode::decode(text, end, next);
                if (!unicode::isIdentifierChar(next)) break;
                end += nextLength;
            }
            tokens.push_back({TokenKind::Id, 0.0, std::string(text.substr(pos, end - pos))});
            pos = end;
            continue;
        }
        // Pairs go before single characters, or ">=" would become ">" and "**" two
        // multiplications.
        if (pos + 1 < text.size()) {
            const std::string_view pair = text.substr(pos, 2);
            if (pair == ">=" || pair == "<=" || pair == "==" || pair == "**") {
                tokens.push_back({TokenKind::Op, 0.0, std::string(pair)});
                pos += 2;
                continue;
            }
        }
        switch (ch) {
            case '(': tokens.push_back({TokenKind::LParen, 0.0, {}}); break;
            case ')': tokens.push_back({TokenKind::RParen, 0.0, {}}); break;
            case ',': tokens.push_back({TokenKind::Comma, 0.0, {}}); break;
            case ':': tokens.push_back({TokenKind::Colon, 0.0, {}}); break;
            case '+': case '-': case '*': case '/': case '<': case '>':
                tokens.push_back({TokenKind::Op, 0.0, std::string(1, ch)});
                break;
            default: break;  // anything else is skipped
        }
        // Advances by the decoded length, so a skipped multi-byte character is passed whole.
        pos += length;
    }
    tokens.push_back({TokenKind::Eof, 0.0, {}});
    return tokens;
}

std::string describeToken(const Token& token) {
    switch (token.kind) {
        case TokenKind::Number: {
            char buffer[32];
            // Seventeen significant digits identify any double, so 0.1 prints as
            // 0.10000000000000001. The longest such text still fits the buffer.
            std::snprintf(buffer, sizeof buffer, "%.17g", token.value);
            return std::string("Number(") + buffer + ")";
        }
        case TokenKind::Id: return "Id(" + token.text + ")";
        case TokenKind::Op: return "Op(" + token.text + ")";
        case TokenKind::Comma: return "Comma";
        case TokenKind::LParen: return "LParen";
        case TokenKind::RParen: return "RParen";
        case TokenKind::Colon: return "Colon";
        case TokenKind::Eof: return "Eof";
    }
    return {};
}

}  // namespace solver
