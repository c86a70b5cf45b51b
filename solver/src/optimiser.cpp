/*
 * Finds a low-fitness point inside the bounds. The evolution draws a population and improves it by
 * mixing members, then its best member starts a descent along a numerically estimated gradient.
 * The final choice between the two points compares their violation, not their fitness. Both phases
 * clamp each candidate coordinate to its bounds before evaluating it.
 */
#include "optimiser.hpp"

#include <algorithm>
#include <cmath>

namespace solver {
namespace {

double clampTo(double value, const Bounds& b) {
    if (value < b.lo) return b.lo;
    if (value > b.hi) return b.hi;
    return value;
}

}  // namespace

// popsize counts members per free variable: 15 with 3 variables gives 45. With 10000 variables the
// value limit allows 16777216 / 10000 = 1677 members, so 150000 is cut to 1677. The outer max
// keeps the upper limit from falling below the lower one, which std::clamp requires, and the
// 64-bit product cannot overflow.
std::uint32_t populationSize(std::int32_t popsize, std::size_t freeCount) {
    const auto n = static_cast<std::int64_t>(std::max<std::size_t>(freeCount, 1));
    const std::int64_t most = std::max(kMinPopulation, std::min(kMaxPopulation, kMaxPopulationValues / n));
    return static_cast<std::uint32_t>(std::clamp(static_cast<std::int64_t>(popsize) * n, kMinPopulation, most));
}

Member differentialEvolution(const std::vector<Bounds>& bounds, const JsConfigInput& settings,
                             FitnessFunction& fitness, Xoshiro128pp& rng) {
    const std::size_t n = bounds.size();
    const std::uint32_t np = populationSize(settings.popsize, n);
    const std::int32_t generations = std::clamp(settings.max_iter, 0, kMaxGenerations);

    // One flat array: coordinate j of member k is at k * n + j.
    std::vector<double> population(static_cast<std::size_t>(np) * n);
    std::vector<double> scores(np);
    for (std::size_t k = 0; k < np; ++k) {
        for (std::size_t j = 0; j < n; ++j) population[k * n + j] = drawInRange(rng, bounds[j].lo, bounds[j].hi);
    }
    for (std::size_t k = 0; k < np; ++k) scores[k] = fitness(&population[k * n]);

    std::vector<double> trial(n);
    for (std::int32_t g = 1; g <= generations; ++g) {
        bool accepted = false;
        for (std::uint32_t i = 0; i < np; ++i) {
            std::uint32_t r1, r2, r3;
            // The redraws make the three donors differ from i and from each other. They could not
            // end with fewer than four members, which populationSize rules out.
            do r1 = drawIndex(rng, np); while (r1 == i);
            do r2 = drawIndex(rng, np); while (r2 == i || r2 == r1);
            do r3 = drawIndex(rng, np); while (r3 == i || r3 == r1 || r3 == r2);
            const double* x1 = &population[r1 * n];
            const double* x2 = &population[r2 * n];
            const double* x3 = &population[r3 * n];
            const double* xi = &population[i * n];
            // The mutant is written into trial first; crossover then keeps or replaces each coordinate.
            for (std::size_t j = 0; j < n; ++j) trial[j] = clampTo(x1[j] + 0.8 * (x2[j] - x3[j]), bounds[j]);
            // One coordinate is always taken from the mutant, so crossover cannot discard the
            // mutation entirely.
            const std::uint32_t jrand = drawIndex(rng, static_cast<std::uint32_t>(n));
            for (std::size_t j = 0; j < n; ++j) {
                // Drawn even when j is jrand, so each trial uses the same number of crossover
                // draws; skipping it would shift the random sequence.
                const double u = drawUnit(rng);
                if (!(j == jrand || u < 0.9)) trial[j] = xi[j];
            }
            const double score = fitness(trial.data());
            // Ties are accepted, which lets members drift across flat regions and counts as
            // progress for the stop test. A not-a-number score compares false and is refused.
            if (score <= scores[i]) {
                // Replaced in place, so later members of the same generation can already draw the
                // new point as a donor.
                std::copy(trial.begin(), trial.end(), population.begin() + static_cast<std::ptrdiff_t>(i * n));
                scores[i] = score;
                accepted = true;
            }
        }
        // A full generation without an accepted trial ends the search early.
        if (!accepted || g >= generations) break;
    }

    // Lowest fitness, first index on ties; a not-a-number fitness never wins.
    std::size_t best = 0;
    // Needed because scores[0] may be not-a-number, and comparing against it would block every
    // later member. If no score is usable, member 0 is returned.
    bool found = false;
    for (std::size_t k = 0; k < np; ++k) {
        if (std::isnan(scores[k])) continue;
        if (!found || scores[k] < scores[best]) best = k, found = true;
    }
    return {std::vector<double>(population.begin() + static_cast<std::ptrdiff_t>(best * n),
                                population.begin() + static_cast<std::ptrdiff_t>((best + 1) * n)),
            scores[best]};
}

// Each full iteration costs n + 2 evaluations: the current point, one forward difference per
// coordinate, and the candidate step.
std::vector<double> gradientRefinement(const std::vector<double>& start, const std::vector<Bounds>& bounds,
                                       FitnessFunction& fitness) {
    const std::size_t n = bounds.size();
    std::vector<double> x = start;
    std::vector<double> probe(n);
    std::vector<double> gradient(n);
    double step = 0.1;
    for (int iteration = 0; iteration < 5000; ++iteration) {
        const double f0 = fitness(x.data());
        probe = x;
        for (std::size_t j = 0; j < n; ++j) {
            probe[j] = clampTo(x[j] + 1e-7, bounds[j]);
            gradient[j] = (fitness(probe.data()) - f0) / 1e-7;
            // Restored so that the next difference changes one coordinate only.
            probe[j] = x[j];
        }
        double squares = 0.0;
        for (std::size_t j = 0; j < n; ++j) squares += gradient[j] * gradient[j];
        const double norm = std::sqrt(squares);
        if (norm < 1e-12) break;
        // Dividing by the norm makes step the length of the move before clamping: gradient (3, 4)
        // has norm 5, so step 0.1 moves by (-0.06, -0.08).
        for (std::size_t j = 0; j < n; ++j) probe[j] = clampTo(x[j] - (step * gradient[j]) / norm, bounds[j]);
        if (fitness(probe.data()) < f0) {
            x = probe;
            step *= 1.1;
        } else {
            // A failed step is retried from the same x at half the length. From 0.1, 44 failures
            // in a row fall below 1e-14 and end the loop.
            step *= 0.5;
            if (step < 1e-14) break;
        }
    }
    return x;
}

std::vector<double> optimise(const std::vector<Bounds>& bounds, const JsConfigInput& settings,
                             FitnessFunction& fitness) {
    Xoshiro128pp rng = kOptimiserSeed;
    const Member best = differentialEvolution(bounds, settings, fitness, rng);
    std::vector<double> refined = gradientRefinement(best.point, bounds, fitness);
    const double a = fitness.violation(best.point.data());
    const double b = fitness.violation(refined.data());
    // Equal violations go to the refined point; a not-a-number on either side selects the
    // evolution's point.
    return a >= b ? refined : best.point;
}

}  // namespace solver
