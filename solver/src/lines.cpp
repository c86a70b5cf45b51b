/*
 * Cuts a script into trimmed statement lines that keep their original numbers for messages. The
 * results are views, so the script's text must outlive them.
 */
#include "lines.hpp"

#include "unicode.hpp"

namespace solver {

std::vector<ScriptLine> readLines(std::string_view script) {
    std::vector<ScriptLine> lines;
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find('\n', start);
        const bool hasFeed = end != std::string_view::npos;
        if (!hasFeed) end = script.size();
        std::string_view line = script.substr(start, end - start);
        if (hasFeed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Counted before filtering, so an omitted line still uses up a number: a statement after
        // one blank and one comment line is number 3.
        ++number;
        const std::string_view text = unicode::trim(line);
        if (!text.empty() && text.substr(0, 2) != "//") lines.push_back({number, text});
        start = hasFeed ? end + 1 : end;
    }
    return lines;
}

}  // namespace solver
