// Helpers shared by the solver tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "solver/solver.hpp"

namespace solver::testing {

// Builds solver settings and unwraps solve results for tests. Mismatches are recorded through
// ADD_FAILURE, which marks the test failed without stopping it, so the lookups still return a
// placeholder that the calling test goes on with.
inline ConfigValue config(std::map<std::string, ConfigValue, std::less<>> members) {
    return ConfigValue::object(std::move(members));
}

inline ConfigValue withStrategy(const char* strategy) {
    return config({{"strategy", ConfigValue::fromString(strategy)}});
}

inline JsSolverResult solveOk(std::string_view script, const ConfigValue& settings = ConfigValue::undefined()) {
    auto outcome = solve(script, settings);
    if (const auto* error = std::get_if<SolveError>(&outcome)) {
        ADD_FAILURE() << "solve failed: " << error->message;
        return {};
    }
    return std::get<JsSolverResult>(std::move(outcome));
}

// Scans the plan in order and returns the first match. A missing name also yields 0.0, so only the
// recorded failure tells it from a real zero.
inline double planValue(const JsSolverResult& result, const std::string& name) {
    for (const auto& [key, value] : result.plan) {
        if (key == name) return value;
    }
    ADD_FAILURE() << "no plan entry " << name;
    return 0.0;
}

inline bool inPlan(const JsSolverResult& result, const std::string& name) {
    for (const auto& entry : result.plan) {
        if (entry.first == name) return true;
    }
    return false;
}

}  // namespace solver::testing
