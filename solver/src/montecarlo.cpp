/*
 * Judges a solved model in two ways: by random sampling over the bounds, and by listing each
 * constraint's state at the final point. The sampling builds its own Workspace and generator, so
 * it leaves the caller's environment alone. The two list functions read the environment already in
 * ws, so totalViolation must have run on that workspace with the final point first.
 */
#include "montecarlo.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "random.hpp"

namespace solver {

std::int32_t sampleCount(const JsConfigInput& settings) { return std::clamp(settings.montecarlo_n, 0, kMaxSamples); }

// Probability is passes / samples, and effectiveness is the share of passing points that lie near
// finalPoint. With 1000 samples, 200 passes and 50 of them near, the result is 0.2 and 0.25.
Estimate monteCarloEstimate(const Model& model, const std::vector<Bounds>& bounds,
                            const std::vector<double>& finalPoint, bool feasible, const JsConfigInput& settings) {
    const std::int32_t samples = sampleCount(settings);
    // Returning here also keeps the division by samples below from dividing by zero.
    if (samples == 0) return {0.0, 0.0, 0};
    const std::size_t n = bounds.size();
    Workspace ws = makeWorkspace(model);
    std::int64_t passes = 0;
    std::int64_t near = 0;
    if (n == 0) {
        // Every sample is the same empty point: judge it once.
        if (totalViolation(model, ws, nullptr) < settings.feasibility_tol) {
            passes = samples;
            if (feasible) near = samples;
        }
    } else {
        // A copy of a constant seed, so equal inputs draw the same points on every call.
        Xoshiro128pp rng = kMonteCarloSeed;
        std::vector<double> radius(n);
        // A fifth of the width to each side: bounds [0, 10] give radius 2, so a final value of 5
        // accepts 3 to 7.
        for (std::size_t j = 0; j < n; ++j) radius[j] = 0.2 * (bounds[j].hi - bounds[j].lo);
        std::vector<double> point(n);
        for (std::int32_t s = 0; s < samples; ++s) {
            for (std::size_t j = 0; j < n; ++j) point[j] = drawInRange(rng, bounds[j].lo, bounds[j].hi);
            // Written as a negated "less than" so that a not-a-number violation counts as a
            // failure.
            if (!(totalViolation(model, ws, point.data()) < settings.feasibility_tol)) continue;
            ++passes;
            if (!feasible) continue;
            bool close = true;
            for (std::size_t j = 0; j < n && close; ++j) close = std::fabs(point[j] - finalPoint[j]) <= radius[j];
            if (close) ++near;
        }
    }
    const double probability = static_cast<double>(passes) / static_cast<double>(samples);
    const double effectiveness =
        feasible && passes > 0 ? static_cast<double>(near) / static_cast<double>(passes) : 0.0;
    return {probability, effectiveness, ws.statementEvaluations};
}

std::vector<std::string> violationList(const Model& model, Workspace& ws, const JsConfigInput& settings) {
    std::vector<std::string> violated;
    for (const CompiledConstraint& constraint : model.constraints) {
        const bool isViolated = model.freeCount > 0
                                    ? constraintViolation(constraint, ws) > settings.feasibility_tol
                                    : !passesExactTest(constraint, ws);
        if (isViolated) violated.push_back(constraint.source->raw);
    }
    return violated;
}

std::vector<LibertadEntry> slackList(const Model& model, Workspace& ws, const JsConfigInput& settings) {
    std::vector<LibertadEntry> entries;
    for (const CompiledConstraint& constraint : model.constraints) {
        const SideValues sides = evaluateSides(constraint, ws);
        // Stays not-a-number when the sides could not be evaluated; the snap to zero below is then
        // skipped.
        double slack = std::numeric_limits<double>::quiet_NaN();
        if (sides.ok) {
            switch (constraint.op) {
                case CompareOp::Ge:
                case CompareOp::Gt: slack = sides.lhs - sides.rhs; break;
                case CompareOp::Le:
                case CompareOp::Lt: slack = sides.rhs - sides.lhs; break;
                // Equality has no spare room, so its slack is never positive: sides 5 and 3 give
                // -2.
                case CompareOp::Eq: slack = -std::fabs(sides.lhs - sides.rhs); break;
            }
            if (std::fabs(slack) < settings.feasibility_tol) slack = 0.0;
        }
        double penalty = constraintViolation(constraint, ws);
        if (penalty < settings.feasibility_tol) penalty = 0.0;
        entries.push_back({constraint.source->label, constraint.source->raw, slack, penalty});
    }
    return entries;
}

}  // namespace solver
