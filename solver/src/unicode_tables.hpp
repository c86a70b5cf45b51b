// Tables generated at build time from the Unicode data files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace solver::unicode {

struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

struct CaseMapping {
    std::uint32_t from;
    std::uint32_t to;
};

// A lower-case mapping to more than one character, such as U+0130 to "i" + U+0307.
struct SpecialLowerCase {
    std::uint32_t from;
    std::uint32_t to[3];
    std::uint32_t length;
};

extern const CodeRange kWhiteSpace[];
extern const std::size_t kWhiteSpaceCount;
extern const CodeRange kAlphabetic[];
extern const std::size_t kAlphabeticCount;
extern const CodeRange kNumeric[];  // general categories Nd, Nl, No
extern const std::size_t kNumericCount;
extern const CaseMapping kLowerCase[];  // simple default lower-case mapping
extern const std::size_t kLowerCaseCount;
extern const SpecialLowerCase kSpecialLowerCase[];  // unconditional entries of SpecialCasing.txt
extern const std::size_t kSpecialLowerCaseCount;

}  // namespace solver::unicode
