// The two entry points: solve and validate.
#include <cmath>
#include <cstdio>

#include "model.hpp"
#include "montecarlo.hpp"
#include "optimiser.hpp"
#include "pipeline.hpp"
#include "random.hpp"
#include "solver/solver.hpp"

namespace solver {
namespace {

// Validation messages travel in constraint_violations, with an infinite penalty marking that no
// point was computed.
JsSolverResult errorResult(const JsConfigInput& settings, std::vector<std::string> messages) {
    JsSolverResult result;
    result.feasible = false;
    result.penalty = INFINITY;
    result.strategy = std::string(strategyId(settings.strategy));
    result.constraint_violations = std::move(messages);
    return result;
}

std::string formatBound(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// With free variables the total violation is held against the tolerance. Without them nothing was
// searched, so each constraint must pass the exact test, which reads the environment that
// totalViolation left in ws.
bool isFeasible(const Model& model, Workspace& ws, double violation, const JsConfigInput& settings) {
    if (model.freeCount > 0) return violation < settings.feasibility_tol;
    for (const CompiledConstraint& constraint : model.constraints) {
        if (!passesExactTest(constraint, ws)) return false;
    }
    return true;  // also when the script has no statement at all
}

}  // namespace

// Runs the whole solve in a fixed order: configuration, parsing, validation, bounds check, search,
// then the reports on the final point. Validation errors come back as an infeasible result, while
// a domain that cannot be sampled comes back as a SolveError.
SolveOutcome solveCounted(std::string_view script, const ConfigValue& config, SolveStatistics& statistics) {
    const JsConfigInput settings = resolveSolverConfig(config);
    const ParsedScript parsed = parseScript(script);
    if (auto messages = validateScript(parsed, settings); !messages.empty()) {
        return errorResult(settings, std::move(messages));
    }
    // Started after parsing and validation, so elapsed_ms leaves them out but includes the Monte
    // Carlo sampling.
    const double started = hostMillis();

    const std::vector<std::string> freeNames = freeVariables(parsed.statements);
    const std::vector<Bounds> bounds = variableBounds(parsed.statements, freeNames, settings);
    for (std::size_t j = 0; j < bounds.size(); ++j) {
        // Must come before the search and the sampling, whose draws rely on it. It stops reversed
        // domains such as [5, 2] and those of infinite width.
        if (!sampleable(bounds[j].lo, bounds[j].hi)) {
            return SolveError{"No se puede muestrear la variable '" + freeNames[j] + "': su dominio [" +
                              formatBound(bounds[j].lo) + ", " + formatBound(bounds[j].hi) + "] no es válido"};
        }
    }
    const Model model = buildModel(parsed.statements, freeNames);
    FitnessFunction fitness(model, settings, bounds);
    const std::vector<double> finalPoint = model.freeCount > 0 ? optimise(bounds, settings, fitness)
                                                               : std::vector<double>{};
    statistics.fitnessEvaluations = fitness.evaluations;

    // A fresh workspace, because the one inside fitness holds whichever point was evaluated last,
    // not necessarily the chosen one.
    Workspace ws = makeWorkspace(model);
    // Fills ws for the final point; the feasibility test, both lists and the plan below read it
    // from there.
    const double violation = totalViolation(model, ws, finalPoint.data());
    const bool feasible = isFeasible(model, ws, violation, settings);

    JsSolverResult result;
    result.feasible = feasible;
    result.constraint_violations = violationList(model, ws, settings);
    result.libertad = slackList(model, ws, settings);
    const Estimate estimate = monteCarloEstimate(model, bounds, finalPoint, feasible, settings);
    // Search, final point and sampling each count in their own workspace, so the three are summed
    // once all have finished.
    statistics.statementEvaluations =
        fitness.ws.statementEvaluations + ws.statementEvaluations + estimate.statementEvaluations;

    for (std::size_t slot = 0; slot < model.slotNames.size(); ++slot) {
        // Slots that received no value at the final point are left out of the plan.
        if (ws.present[slot]) result.plan.emplace_back(model.slotNames[slot], roundTo(ws.values[slot], 4));
    }
    result.penalty = roundTo(violation, 10);
    result.strategy = std::string(strategyId(settings.strategy));
    result.probability = roundTo(estimate.probability, 4);
    result.effectiveness = roundTo(estimate.effectiveness, 4);
    // The clamped count, which is what was really drawn, not the configured number.
    result.montecarlo_samples = sampleCount(settings);
    result.elapsed_ms = static_cast<std::int64_t>(hostMillis() - started);
    return result;
}

SolveOutcome solve(std::string_view script, const ConfigValue& config) {
    SolveStatistics statistics;
    return solveCounted(script, config, statistics);
}

JsValidationResult validate(std::string_view script, const ConfigValue& config) {
    const JsConfigInput settings = resolveSolverConfig(config);
    JsValidationResult result;
    result.errors = validateScript(parseScript(script), settings);
    result.valid = result.errors.empty();
    return result;
}

}  // namespace solver
