// Time, fitness evaluations and CPU time per statement evaluation of one solve
// per generated workload; and the command-line driver's JSON text of plans of
// growing size, with CPU time per plan entry.
//
// Neighbours' load moves single solves by 20 % or more, and it drifts while a family
// runs. To compare the sizes of a family, take the median of repetitions run in a
// shuffled order, so a drift falls on every size alike:
//   solver_bench --benchmark_filter=growth --benchmark_repetitions=3
//                --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "families.hpp"
#include "pipeline.hpp"
#include "result_json.hpp"

namespace {

solver::ConfigValue toConfig(const solver::bench::BenchCase& c) {
    solver::ConfigValue config = solver::ConfigValue::object();
    config.members["strategy"] = solver::ConfigValue::fromString(c.strategy);
    for (const auto& [key, value] : c.settings) config.members[key] = solver::ConfigValue::fromNumber(value);
    return config;
}

// Repeated solves in one process should cost what they cost in the worker, whose
// WebAssembly memory is reused once grown. glibc instead returns every block above
// its mmap threshold (32 MiB at most) to the kernel when it is freed, so each solve
// with a large population (up to 2^24 values, 128 MiB) would fault fresh pages in
// again: a cost of the allocator that follows the population's size, not the work.
// Freed memory therefore stays in the heap.
const bool kHeapKept = [] {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

const bool kRegistered = [] {
    for (const auto& c : solver::bench::allCases()) {
        benchmark::RegisterBenchmark(c.name().c_str(), [c](benchmark::State& state) {
            const solver::ConfigValue config = toConfig(c);
            solver::SolveStatistics statistics;
            // Untimed: the first solve also faults the heap in and fills the caches.
            // The large sizes are measured over a single solve, so without this that
            // one-off cost would be counted in them alone.
            benchmark::DoNotOptimize(solver::solveCounted(c.script, config, statistics));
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

void driverPlanOutput(benchmark::State& state) {
    solver::JsSolverResult result;
    for (std::int64_t i = 0; i < state.range(0); ++i) result.plan.emplace_back("g" + std::to_string(i), 0.5 * i);
    for (auto _ : state) benchmark::DoNotOptimize(solver::cli::resultText(result));
    state.counters["cpu_per_entry"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(driverPlanOutput)->Name("driver_plan_output")->Arg(1000)->Arg(5000)->Arg(20000)->Arg(80000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
