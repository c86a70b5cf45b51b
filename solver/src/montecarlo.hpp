// Pass probability, the violation list and the slack list at the final point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model.hpp"

namespace solver {

inline constexpr std::int32_t kMaxSamples = 10000000;

// montecarlo_n clamped to [0, kMaxSamples].
std::int32_t sampleCount(const JsConfigInput& settings);

struct Estimate {
    double probability;
    double effectiveness;
    std::uint64_t statementEvaluations;
};

// Bounds must be sampleable. Zero samples give probability and effectiveness 0.
Estimate monteCarloEstimate(const Model& model, const std::vector<Bounds>& bounds,
                            const std::vector<double>& finalPoint, bool feasible, const JsConfigInput& settings);

// ws holds the final environment.
std::vector<std::string> violationList(const Model& model, Workspace& ws, const JsConfigInput& settings);
std::vector<LibertadEntry> slackList(const Model& model, Workspace& ws, const JsConfigInput& settings);

}  // namespace solver
