// Build-time generator of the character-class and lower-case tables the
// solver needs, so the solver runs without a Unicode library on every target.
// Usage: gen_unicode_tables UnicodeData.txt PropList.txt DerivedCoreProperties.txt
//                           SpecialCasing.txt out.cpp
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Range = std::pair<std::uint32_t, std::uint32_t>;

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> splitFields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(line);
    while (std::getline(stream, field, separator)) fields.push_back(field);
    return fields;
}

std::vector<Range> merged(std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end());
    std::vector<Range> out;
    for (const auto& range : ranges) {
        if (!out.empty() && range.first <= out.back().second + 1) {
            out.back().second = std::max(out.back().second, range.second);
        } else {
            out.push_back(range);
        }
    }
    return out;
}

// Reads "XXXX..YYYY ; Property # comment" lines of a property file.
std::vector<Range> readProperty(const std::string& path, const std::string& property) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<Range> ranges;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        const auto semicolon = line.find(';');
        if (semicolon == std::string::npos) continue;
        if (trimmed(line.substr(semicolon + 1)) != property) continue;
        const std::string codes = trimmed(line.substr(0, semicolon));
        const auto dots = codes.find("..");
        const auto lo = static_cast<std::uint32_t>(std::stoul(codes.substr(0, dots), nullptr, 16));
        const auto hi = dots == std::string::npos
                            ? lo
                            : static_cast<std::uint32_t>(std::stoul(codes.substr(dots + 2), nullptr, 16));
        ranges.emplace_back(lo, hi);
    }
    return merged(std::move(ranges));
}

void writeRanges(std::ostream& out, const char* name, const std::vector<Range>& ranges) {
    out << "const CodeRange " << name << "[] = {\n";
    for (const auto& [lo, hi] : ranges) out << "    {0x" << std::hex << lo << ", 0x" << hi << std::dec << "},\n";
    out << "};\nconst std::size_t " << name << "Count = " << ranges.size() << ";\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: " << argv[0]
                  << " UnicodeData.txt PropList.txt DerivedCoreProperties.txt SpecialCasing.txt out.cpp\n";
        return 2;
    }
    try {
        std::vector<Range> numeric;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> lower;
        std::ifstream data(argv[1]);
        if (!data) throw std::runtime_error(std::string("cannot open ") + argv[1]);
        std::string line;
        std::uint32_t rangeStart = 0;
        while (std::getline(data, line)) {
            const auto fields = splitFields(line, ';');
            if (fields.size() < 14) continue;
            const auto code = static_cast<std::uint32_t>(std::stoul(fields[0], nullptr, 16));
            const std::string& name = fields[1];
            const std::string& category = fields[2];
            // Large blocks are given as a First/Last pair of lines.
            if (name.size() > 8 && name.compare(name.size() - 7, 7, "First>") == 0) {
                rangeStart = code;
                continue;
            }
            const bool rangeEnd = name.size() > 7 && name.compare(name.size() - 6, 6, "Last>") == 0;
            const std::uint32_t first = rangeEnd ? rangeStart : code;
            if (category == "Nd" || category == "Nl" || category == "No") numeric.emplace_back(first, code);
            if (!fields[13].empty()) {
                lower.emplace_back(code, static_cast<std::uint32_t>(std::stoul(fields[13], nullptr, 16)));
            }
        }
        const auto whiteSpace = readProperty(argv[2], "White_Space");
        const auto alphabetic = readProperty(argv[3], "Alphabetic");
        if (whiteSpace.empty() || alphabetic.empty() || numeric.empty() || lower.empty()) {
            throw std::runtime_error("a Unicode table came out empty");
        }
        std::sort(lower.begin(), lower.end());

        // Unconditional full lower-case mappings; the conditional ones (final
        // sigma, language-specific) are left out.
        std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> special;
        std::ifstream casing(argv[4]);
        if (!casing) throw std::runtime_error(std::string("cannot open ") + argv[4]);
        while (std::getline(casing, line)) {
            line = line.substr(0, line.find('#'));
            const auto fields = splitFields(line, ';');
            if (fields.size() < 4 || !trimmed(fields.size() > 4 ? fields[4] : "").empty()) continue;
            const auto code = static_cast<std::uint32_t>(std::stoul(trimmed(fields[0]), nullptr, 16));
            std::vector<std::uint32_t> mapped;
            std::istringstream codes(fields[1]);
            std::string item;
            while (codes >> item) mapped.push_back(static_cast<std::uint32_t>(std::stoul(item, nullptr, 16)));
            if (mapped.size() > 3) throw std::runtime_error("a special lower-case mapping is longer than 3");
            if (mapped.size() > 1) special.emplace_back(code, mapped);
        }
        std::sort(special.begin(), special.end());

        std::ofstream out(argv[5]);
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[5]);
        out << "// Generated by gen_unicode_tables from the Unicode data files; do not edit.\n"
               "#include \"unicode_tables.hpp\"\n\nnamespace solver::unicode {\n\n";
        writeRanges(out, "kWhiteSpace", whiteSpace);
        writeRanges(out, "kAlphabetic", alphabetic);
        writeRanges(out, "kNumeric", merged(std::move(numeric)));
        out << "const CaseMapping kLowerCase[] = {\n";
        for (const auto& [from, to] : lower) out << "    {0x" << std::hex << from << ", 0x" << to << std::dec << "},\n";
        out << "};\nconst std::size_t kLowerCaseCount = " << lower.size() << ";\n\n";
        out << "const SpecialLowerCase kSpecialLowerCase[] = {\n";
        for (const auto& [from, to] : special) {
            out << "    {0x" << std::hex << from << ", {";
            for (std::size_t i = 0; i < 3; ++i) out << (i ? ", " : "") << "0x" << (i < to.size() ? to[i] : 0);
            out << std::dec << "}, " << to.size() << "},\n";
        }
        out << "};\nconst std::size_t kSpecialLowerCaseCount = " << special.size()
            << ";\n\n}  // namespace solver::unicode\n";
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[5]);
    } catch (const std::exception& error) {
        std::cerr << "gen_unicode_tables: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
