// Character classes and text helpers over UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace solver::unicode {

bool isWhiteSpace(char32_t c);
bool isAlphabetic(char32_t c);
bool isNumeric(char32_t c);
bool isIdentifierChar(char32_t c);
char32_t toLower(char32_t c);  // the single-character mapping of UnicodeData.txt

// Decodes the character at byte offset pos and returns its length in bytes.
// A byte that does not start a well-formed sequence decodes as U+FFFD, length 1.
std::size_t decode(std::string_view text, std::size_t pos, char32_t& out);

// Strips leading and trailing White_Space characters.
std::string_view trim(std::string_view text);

// The text with the default (full) lower-case mapping applied. The final-sigma
// rule is left out: it only chooses between two forms of sigma.
std::string toLowerText(std::string_view text);

}  // namespace solver::unicode
