/*
 * Classifies characters and lower-cases text by binary search over sorted tables, deciding ASCII
 * letters and digits without a lookup. The text helpers walk UTF-8 through decode, which advances
 * at least one byte even on malformed input, so their loops end. Lower-casing decodes each
 * character, maps it and encodes it again. No function here keeps state between calls.
 */
#include "unicode.hpp"

#include <algorithm>

#include "unicode_tables.hpp"

namespace solver::unicode {
namespace {

// upper_bound finds the first range that starts after c, so the range before it is the only one
// that can hold c. With ranges 9-13 and 32-32, c = 20 stops at the second, steps back to the first
// and fails 20 <= 13. The ranges must be sorted and must not overlap.
bool inRanges(const CodeRange* ranges, std::size_t count, char32_t c) {
    const auto* end = ranges + count;
    const auto* it = std::upper_bound(ranges, end, static_cast<std::uint32_t>(c),
                                      [](std::uint32_t value, const CodeRange& r) { return value < r.first; });
    return it != ranges && c <= (it - 1)->last;
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool isWhiteSpace(char32_t c) { return inRanges(kWhiteSpace, kWhiteSpaceCount, c); }

bool isAlphabetic(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return inRanges(kAlphabetic, kAlphabeticCount, c);
}

bool isNumeric(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return inRanges(kNumeric, kNumericCount, c);
}

bool isIdentifierChar(char32_t c) { return c == '_' || isAlphabetic(c) || isNumeric(c); }

char32_t toLower(char32_t c) {
    const auto* end = kLowerCase + kLowerCaseCount;
    const auto* it = std::lower_bound(kLowerCase, end, static_cast<std::uint32_t>(c),
                                      [](const CaseMapping& m, std::uint32_t value) { return m.from < value; });
    return it != end && it->from == c ? it->to : c;
}

// pos must be below text.size(), because the lead byte is read before any length test.
std::size_t decode(std::string_view text, std::size_t pos, char32_t& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    // length is still 0 for a continuation byte or a lead of 0xF8 and above. A sequence cut off by
    // the end of the text leaves here too, before a byte past the end is read.
    if (length == 0 || pos + length > text.size()) {
        out = 0xFFFD;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            out = 0xFFFD;
            return 1;
        }
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values beyond Unicode. The bytes C0 80 give value 0,
    // which is below the two-byte minimum of 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        out = 0xFFFD;
        return 1;
    }
    out = value;
    return length;
}

std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t c;
        const std::size_t length = decode(text, begin, c);
        if (!isWhiteSpace(c)) break;
        begin += length;
    }
    // end moves only past a character that is not white space, so inner spaces stay and trailing
    // ones fall away. Text made up of white space leaves end equal to begin and gives an empty
    // view.
    std::size_t end = begin;
    for (std::size_t pos = begin; pos < text.size();) {
        char32_t c;
        const std::size_t length = decode(text, pos, c);
        pos += length;
        if (!isWhiteSpace(c)) end = pos;
    }
    return text.substr(begin, end - begin);
}

std::string toLowerText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c;
        const std::size_t length = decode(text, pos, c);
        // A real U+FFFD in the text takes three bytes, so length 1 tells a malformed byte from it.
        if (c == 0xFFFD && length == 1 && static_cast<unsigned char>(text[pos]) >= 0x80) {
            out += text[pos];  // keep a stray byte as it is
        } else {
            // Multi-character mappings must be tried first, because toLower can return just one
            // character.
            const auto* end = kSpecialLowerCase + kSpecialLowerCaseCount;
            const auto* special =
                std::lower_bound(kSpecialLowerCase, end, static_cast<std::uint32_t>(c),
                                 [](const SpecialLowerCase& m, std::uint32_t value) { return m.from < value; });
            if (special != end && special->from == c) {
                for (std::uint32_t i = 0; i < special->length; ++i) encode(special->to[i], out);
            } else {
                encode(toLower(c), out);
            }
        }
        pos += length;
    }
    return out;
}

}  // namespace solver::unicode
