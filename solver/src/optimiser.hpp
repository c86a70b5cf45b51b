// Search of the final point: differential evolution, then gradient refinement.
#pragma once

#include <cstdint>
#include <vector>

#include "model.hpp"
#include "random.hpp"

namespace solver {

// Limits that keep any configuration finite in time and memory.
inline constexpr std::int64_t kMinPopulation = 4;  // the donor draw needs i and three others
inline constexpr std::int64_t kMaxPopulation = 10000;
inline constexpr std::int64_t kMaxPopulationValues = std::int64_t{1} << 24;  // members x free variables
inline constexpr std::int32_t kMaxGenerations = 100000;

std::uint32_t populationSize(std::int32_t popsize, std::size_t freeCount);

struct Member {
    std::vector<double> point;
    double fitness;
};

// Bounds must be sampleable.
Member differentialEvolution(const std::vector<Bounds>& bounds, const JsConfigInput& settings,
                             FitnessFunction& fitness, Xoshiro128pp& rng);

std::vector<double> gradientRefinement(const std::vector<double>& start, const std::vector<Bounds>& bounds,
                                       FitnessFunction& fitness);

// The refined point unless the evolution's best member violates strictly less.
std::vector<double> optimise(const std::vector<Bounds>& bounds, const JsConfigInput& settings,
                             FitnessFunction& fitness);

}  // namespace solver
