// solve with its work counted, for the benchmark.
#pragma once

#include <cstdint>
#include <string_view>

#include "solver/solver.hpp"

namespace solver {

struct SolveStatistics {
    std::uint64_t fitnessEvaluations = 0;
    std::uint64_t statementEvaluations = 0;  // see Workspace::statementEvaluations
};

SolveOutcome solveCounted(std::string_view script, const ConfigValue& config, SolveStatistics& statistics);

}  // namespace solver
