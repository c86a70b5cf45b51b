/*
 * Checks the random generator, the population size, the strategies and the optimiser's amount of
 * work. Most tests solve a small script whose best plan can be worked out by hand and compare the
 * plan within a tolerance. The draws start from fixed states, so generator values, repeated runs
 * and evaluation counts can be compared exactly. A change in how many random outputs a step takes
 * shifts the draws after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "optimiser.hpp"
#include "pipeline.hpp"
#include "random.hpp"
#include "support.hpp"

namespace solver {
namespace {

using testing::config;
using testing::planValue;
using testing::solveOk;
using testing::withStrategy;
using V = ConfigValue;

// The first value can be checked by hand: the sum of the first and last state words, 1 + 4 = 5,
// rotated left by 7 bits is 640, and adding the first word gives 641.
TEST(Xoshiro, MatchesReferenceSequence) {
    Xoshiro128pp rng{1, 2, 3, 4};
    const std::uint32_t expected[] = {641u,        1573767u,    3222811527u, 3517856514u, 836907274u,
                                      4247214768u, 3867114732u, 1355841295u, 495546011u,  621204420u};
    for (const std::uint32_t value : expected) EXPECT_EQ(rng.next(), value);
}

// Exact equality is intended, since the plans found depend on these draws. Each draw moves the
// generator on, so the three unit draws must stay in this order.
TEST(Xoshiro, DrawsFromTheFixedStates) {
    Xoshiro128pp optimiser = kOptimiserSeed;
    EXPECT_EQ(drawInRange(optimiser, 1.0, 7.0), 3.461837381984402);
    Xoshiro128pp monteCarlo = kMonteCarloSeed;
    EXPECT_EQ(drawUnit(monteCarlo), 0.4514491167559095);
    EXPECT_EQ(drawUnit(monteCarlo), 0.8514822264479963);
    EXPECT_EQ(drawUnit(monteCarlo), 0.11174541694028972);
}

// After the index draws the next raw output is compared as well. It shows how many outputs they
// took, since one more or one fewer would leave the generator at another place.
TEST(Xoshiro, IndexDrawsTakeASecondOutputOnlyWhenNeeded) {
    const auto check = [](std::uint32_t m, const std::vector<std::uint32_t>& expected, std::uint32_t nextOutput) {
        Xoshiro128pp rng = kOptimiserSeed;
        for (const std::uint32_t value : expected) EXPECT_EQ(drawIndex(rng, m), value);
        EXPECT_EQ(rng.next(), nextOutput);
    };
    check(7, {4, 2, 2, 2, 5, 6, 6, 4, 4, 5, 4, 0}, 1006507094u);
    check(3000000000u,
          {1846633450u, 1140044431u, 2323648132u, 2989296681u, 1880888235u, 1744638284u, 423239990u, 1432352684u,
           1607261157u, 1860932498u, 355328208u, 1000775768u},
          954220327u);
    Xoshiro128pp rng = kOptimiserSeed;
    // A range of one has index 0 as its only possible result, whatever the generator returns.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(drawIndex(rng, 1), 0u);
}

// Equal bounds are accepted. The last pair has finite ends, but its width of 2e308 overflows a
// double, so it is refused.
TEST(Xoshiro, SampleableBounds) {
    EXPECT_TRUE(sampleable(1, 1));
    EXPECT_TRUE(sampleable(-5, 5));
    EXPECT_FALSE(sampleable(2, 1));
    EXPECT_FALSE(sampleable(NAN, 1));
    EXPECT_FALSE(sampleable(0, INFINITY));
    EXPECT_FALSE(sampleable(-1e308, 1e308));
}

// The size is the setting times the number of variables, 10 x 3 = 30, but never below 4, also for
// zero and negative settings. 2147483647 x 64 does not fit in 32 bits and must end at the cap
// instead of wrapping. With very many variables a second cap on the total number of values takes
// over.
TEST(Population, ClampedToAFiniteRange) {
    EXPECT_EQ(populationSize(10, 3), 30u);
    EXPECT_EQ(populationSize(1, 3), 4u);
    EXPECT_EQ(populationSize(0, 3), 4u);
    EXPECT_EQ(populationSize(-7, 3), 4u);
    EXPECT_EQ(populationSize(2147483647, 64), static_cast<std::uint32_t>(kMaxPopulation));
    EXPECT_EQ(populationSize(10, 100000), static_cast<std::uint32_t>(kMaxPopulationValues / 100000));
    EXPECT_EQ(populationSize(10, 10000000), 4u);
}

// Compares everything but the elapsed time. Doubles are compared exactly, because two runs of the
// same script must take the same steps.
void expectSameResult(const JsSolverResult& a, const JsSolverResult& b) {
    EXPECT_EQ(a.feasible, b.feasible);
    EXPECT_EQ(a.plan, b.plan);
    EXPECT_EQ(a.penalty, b.penalty);
    EXPECT_EQ(a.strategy, b.strategy);
    EXPECT_EQ(a.probability, b.probability);
    EXPECT_EQ(a.effectiveness, b.effectiveness);
    EXPECT_EQ(a.montecarlo_samples, b.montecarlo_samples);
    EXPECT_EQ(a.constraint_violations, b.constraint_violations);
    // On a size mismatch this leaves the helper before the loop can index past the end of b.
    ASSERT_EQ(a.libertad.size(), b.libertad.size());
    for (std::size_t i = 0; i < a.libertad.size(); ++i) {
        EXPECT_EQ(a.libertad[i].label, b.libertad[i].label);
        EXPECT_EQ(a.libertad[i].raw, b.libertad[i].raw);
        // A slack may be not-a-number, which never equals itself, so that state is compared first
        // and the values only when there are some.
        EXPECT_EQ(std::isnan(a.libertad[i].slack), std::isnan(b.libertad[i].slack));
        if (!std::isnan(a.libertad[i].slack)) {
            EXPECT_EQ(a.libertad[i].slack, b.libertad[i].slack);
        }
        EXPECT_EQ(a.libertad[i].penalty, b.libertad[i].penalty);
    }
}

const char* kTwoGrades = "dominio P, E [1, 7]\nNota = (P + E) / 2\nAprobar: Nota >= 4";

TEST(Determinism, TwoRunsAgreeButForElapsedTime) {
    for (const char* strategy : {"minimo_esfuerzo", "maximo_seguridad", "punto_medio", "minimo_varianza"}) {
        const auto first = solveOk(kTwoGrades, withStrategy(strategy));
        const auto second = solveOk(kTwoGrades, withStrategy(strategy));
        expectSameResult(first, second);
    }
    const char* script = "dominio A, B, C [0, 10]\nN = 0.2 * A + 0.3 * B + 0.5 * C\nN >= 6\nA <= B\nC <= 9";
    expectSameResult(solveOk(script), solveOk(script));
}

// Nota >= 4 means P + E >= 8, so the least effort lies on that line. Only the sum is checked
// there, since different splits reach it. The safest plan takes both upper bounds of 7, and the
// midpoint of [1, 7] is 4, which already passes. The least variance makes both grades equal.
TEST(Strategies, TwoGradesExample) {
    const auto effort = solveOk(kTwoGrades, withStrategy("minimo_esfuerzo"));
    EXPECT_TRUE(effort.feasible);
    EXPECT_NEAR(planValue(effort, "P") + planValue(effort, "E"), 8, 0.02);
    const auto safety = solveOk(kTwoGrades, withStrategy("maximo_seguridad"));
    EXPECT_NEAR(planValue(safety, "P"), 7, 1e-3);
    EXPECT_NEAR(planValue(safety, "E"), 7, 1e-3);
    const auto middle = solveOk(kTwoGrades, withStrategy("punto_medio"));
    EXPECT_NEAR(planValue(middle, "P"), 4, 1e-3);
    EXPECT_NEAR(planValue(middle, "E"), 4, 1e-3);
    const auto variance = solveOk(kTwoGrades, withStrategy("minimo_varianza"));
    EXPECT_TRUE(variance.feasible);
    EXPECT_NEAR(planValue(variance, "P"), planValue(variance, "E"), 1e-3);
    EXPECT_GE(planValue(variance, "Nota"), 4 - 1e-3);
}

// The constraint cuts a right triangle with legs of 4 off the 10 by 10 square, which gives the
// area 4 x 4 / 2 = 8 used for the probability below.
TEST(Strategies, SumOfTwoGradesAtLeastSixteen) {
    const char* script = "dominio A, B [0, 10]\nSuma: A + B >= 16";
    const auto effort = solveOk(script, withStrategy("minimo_esfuerzo"));
    EXPECT_NEAR(planValue(effort, "A") + planValue(effort, "B"), 16, 0.01);
    const auto safety = solveOk(script, withStrategy("maximo_seguridad"));
    EXPECT_NEAR(planValue(safety, "A"), 10, 1e-3);
    EXPECT_NEAR(planValue(safety, "B"), 10, 1e-3);
    // The midpoint (5, 5) projected onto A + B = 16.
    const auto middle = solveOk(script, withStrategy("punto_medio"));
    EXPECT_NEAR(planValue(middle, "A"), 8, 1e-3);
    EXPECT_NEAR(planValue(middle, "B"), 8, 1e-3);
    EXPECT_TRUE(middle.feasible);
    ASSERT_EQ(middle.libertad.size(), 1u);
    EXPECT_EQ(middle.libertad[0].label, std::optional<std::string>("Suma"));
    // The projected midpoint lies on the boundary, so the constraint has no room left.
    EXPECT_NEAR(middle.libertad[0].slack, 0, 1e-3);
    const auto variance = solveOk(script, withStrategy("minimo_varianza"));
    EXPECT_NEAR(planValue(variance, "A"), planValue(variance, "B"), 1e-3);
    EXPECT_GE(planValue(variance, "A") + planValue(variance, "B"), 16 - 1e-3);
    // The passing region is the corner triangle of area 8 out of 100.
    EXPECT_NEAR(safety.probability, 0.08, 0.015);
}

// A has a range of zero width and must come back as exactly 3. That leaves 2 as the smallest B
// that satisfies the sum.
TEST(Optimiser, EqualBoundsKeepTheCoordinate) {
    const auto result = solveOk("dominio A [3, 3]\ndominio B [0, 10]\nA + B >= 5", withStrategy("minimo_esfuerzo"));
    EXPECT_EQ(planValue(result, "A"), 3);
    EXPECT_NEAR(planValue(result, "B"), 2, 1e-3);
}

// With max_iter 0 the result comes from the initial members and the refinement alone.
TEST(Optimiser, NoGenerationsStillRefines) {
    SolveStatistics statistics;
    const auto outcome = solveCounted("dominio A [0, 10]\nA >= 3",
                                      config({{"max_iter", V::fromNumber(0)},
                                              {"strategy", V::fromString("minimo_esfuerzo")}}),
                                      statistics);
    const auto& result = std::get<JsSolverResult>(outcome);
    // The refined point sits a hair below 3 and violates more than the best initial member, which is kept.
    EXPECT_TRUE(result.feasible);
    EXPECT_GE(planValue(result, "A"), 3);
    // Ten initial members; the rest is refinement, three evaluations per iteration.
    EXPECT_GT(statistics.fitnessEvaluations, 10u);
    // Bounds the refinement at 5000 iterations, so the total is at most 10 + 15000 = 15010.
    EXPECT_LE(statistics.fitnessEvaluations, 10u + 5000u * 3u);
}

// Equal fitness values across the population must not end the search early, so the count has to be
// the full 10 x 51 + 2 = 512.
TEST(Optimiser, FlatFitnessRunsEveryGeneration) {
    // One grade and minimo_varianza: the objective is 0 everywhere and the constraint always holds.
    SolveStatistics statistics;
    solveCounted("dominio A [0, 10]\nA >= 0",
                 config({{"max_iter", V::fromNumber(50)}, {"strategy", V::fromString("minimo_varianza")}}),
                 statistics);
    // 10 members x (1 + 50 generations), then one refinement iteration stops at a zero gradient (f0 + 1 probe).
    EXPECT_EQ(statistics.fitnessEvaluations, 10u * 51u + 2u);
}

TEST(Optimiser, StatementEvaluationsCountEveryPassAndConstraint) {
    // A flat fitness fixes the work: 10 x 51 + 2 fitness evaluations, 2 total violations for the final
    // choice, 1 at the final point and 100 samples, 615 in all, each costing the statements below.
    struct Case {
        const char* script;
        // Passes over the assignments times their number, plus one for the constraint. The last
        // script has two assignments and needs three passes: U first runs before T is set, the
        // second pass corrects it and the third finds no change. That makes 3 x 2 + 1 = 7.
        std::uint64_t statementsPerViolation;
    };
    const Case cases[] = {
        {"dominio A [0, 10]\nA >= 0", 1},                          // no assignment: one empty pass
        {"dominio A [0, 10]\nT = A + 1\nT >= 0", 2 * 1 + 1},        // a pass that stores, one that confirms
        {"dominio A [0, 10]\nU = T + 1\nT = A + 1\nU >= 0", 3 * 2 + 1},  // reverse order needs a third pass
    };
    for (const Case& c : cases) {
        SolveStatistics statistics;
        solveCounted(c.script,
                     config({{"max_iter", V::fromNumber(50)},
                             {"montecarlo_n", V::fromNumber(100)},
                             {"strategy", V::fromString("minimo_varianza")}}),
                     statistics);
        // Checked first because the 615 below contains these 512 evaluations: 512 + 2 + 1 + 100.
        EXPECT_EQ(statistics.fitnessEvaluations, 10u * 51u + 2u) << c.script;
        EXPECT_EQ(statistics.statementEvaluations, 615u * c.statementsPerViolation) << c.script;
    }
}

// 10 ** 400 overflows to infinity and escalon gives 1 for zero or more, so N is minus infinity at
// A = 0 and below. Weight 0 times an infinite violation is not-a-number, and comparisons with that
// are false, so such a point must not hold its place as the best. The upper bound of 1 is expected
// instead.
TEST(Optimiser, NotANumberFitnessNeverWins) {
    // With penalty weight 0, A <= 0 makes the violation infinite and the fitness not-a-number.
    const char* script = "dominio A [-1, 1]\nN = 0 - 10 ** 400 * escalon(0 - A)\nN >= 0";
    const auto result = solveOk(
        script, config({{"penalty_weight", V::fromNumber(0)}, {"strategy", V::fromString("maximo_seguridad")}}));
    EXPECT_NEAR(planValue(result, "A"), 1, 1e-3);
}

// A setting of 1 with three variables would give 3 members, fewer than the minimum of 4. The test
// asks only that the search ends and returns one plan entry for each variable.
TEST(Optimiser, SmallPopulationFinishes) {
    const auto result = solveOk("dominio A, B, C [0, 10]\nA + B + C >= 12",
                                config({{"popsize", V::fromNumber(1)}, {"strategy", V::fromString("minimo_esfuerzo")}}));
    EXPECT_EQ(result.plan.size(), 3u);
}

}  // namespace
}  // namespace solver
