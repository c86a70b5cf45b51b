// Splits a rules script into its statement lines.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace solver {

struct ScriptLine {
    std::size_t number;     // 1-based, counting blank and comment lines
    std::string_view text;  // trimmed; a view into the script
};

// Lines that are blank after trimming or begin with "//" are left out.
std::vector<ScriptLine> readLines(std::string_view script);

}  // namespace solver
