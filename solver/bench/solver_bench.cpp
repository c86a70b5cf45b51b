// Time, fitness evaluations and CPU time per statement evaluation of one solve
// per generated workload.
#include <benchmark/benchmark.h>

#include "families.hpp"
#include "pipeline.hpp"

namespace {

solver::ConfigValue toConfig(const solver::bench::BenchCase& c) {
    solver::ConfigValue config = solver::ConfigValue::object();
    config.members["strategy"] = solver::ConfigValue::fromString(c.strategy);
    for (const auto& [key, value] : c.settings) config.members[key] = solver::ConfigValue::fromNumber(value);
    return config;
}

const bool kRegistered = [] {
    for (const auto& c : solver::bench::allCases()) {
        benchmark::RegisterBenchmark(c.name().c_str(), [c](benchmark::State& state) {
            const solver::ConfigValue config = toConfig(c);
            solver::SolveStatistics statistics;
            for (auto _ : state) {
                auto outcome = solver::solveCounted(c.script, config, statistics);
                benchmark::DoNotOptimize(outcome);
            }
            state.counters["fitness_evaluations"] = static_cast<double>(statistics.fitnessEvaluations);
            state.counters["statement_evaluations"] = static_cast<double>(statistics.statementEvaluations);
            // CPU time per statement evaluation: flat along a family when the cost is linear in the work.
            state.counters["cpu_per_evaluation"] =
                benchmark::Counter(static_cast<double>(statistics.statementEvaluations),
                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
