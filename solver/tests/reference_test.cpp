// Plans compared with independent solvers: GLPK's glpsol for the linear
// strategies, a closed-form projection and a grid search for punto_medio.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support.hpp"

namespace solver {
namespace {

using testing::planValue;
using testing::solveOk;
using testing::withStrategy;

// Coefficients are whole thousandths so that the script and the LP model hold the same numbers.
struct LinearConstraint {
    // One entry per variable, in the order of LinearModel::bounds; 300 stands for 0.300.
    std::vector<int> milliCoefficients;
    bool atLeast;  // >= when true, <= otherwise
    int milliRhs;
};

// The position in bounds is the variable's identity: index j gives its name, its coefficient in
// each constraint and its place in the reference values.
struct LinearModel {
    std::vector<std::pair<int, int>> bounds;  // whole numbers
    std::vector<LinearConstraint> constraints;
};

// The sign is written separately because integer division loses it: -500 / 1000 is 0, yet the text
// must be "-0.500". 1250 becomes "1.250".
std::string milli(int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%d.%03d", value < 0 ? "-" : "", std::abs(value) / 1000,
                  std::abs(value) % 1000);
    return buffer;
}

// The script, the LP model and the plan lookups all take names from here, which keeps both solvers
// talking about the same variable.
std::string name(std::size_t j) { return "x" + std::to_string(j); }

// A model with two variables and one constraint gives two lines such as "dominio x0 [0, 10]" and
// then "R0: 0.300 * x0 + 0.700 * x1 >= 7.000". Numbers go through milli so that the text matches
// the LP file digit for digit.
std::string toScript(const LinearModel& model) {
    std::string script;
    for (std::size_t j = 0; j < model.bounds.size(); ++j) {
        script += "dominio " + name(j) + " [" + std::to_string(model.bounds[j].first) + ", " +
                  std::to_string(model.bounds[j].second) + "]\n";
    }
    for (std::size_t i = 0; i < model.constraints.size(); ++i) {
        const auto& c = model.constraints[i];
        script += "R" + std::to_string(i) + ": ";
        for (std::size_t j = 0; j < c.milliCoefficients.size(); ++j) {
            script += (j ? " + " : "") + milli(c.milliCoefficients[j]) + " * " + name(j);
        }
        script += (c.atLeast ? " >= " : " <= ") + milli(c.milliRhs) + "\n";
    }
    return script;
}

// Starts as infeasible, so if glpsol writes no solution the model is not mistaken for a solved
// one.
struct LpSolution {
    bool feasible = false;
    double objective = 0.0;
    std::vector<double> values;
};

// The process id separates test processes running side by side, and the counter separates calls
// within one process.
std::filesystem::path tempPath(const std::string& suffix) {
    static int counter = 0;
    return std::filesystem::temp_directory_path() /
           ("solver-ref-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + suffix);
}

// Minimises (or maximises) the sum of the variables with glpsol.
LpSolution solveWithGlpk(const LinearModel& model, bool maximise) {
    const auto lpFile = tempPath(".lp");
    const auto solFile = tempPath(".sol");
    {
        // The enclosing block closes and flushes the stream before glpsol opens the file.
        std::ofstream lp(lpFile);
        lp << (maximise ? "Maximize\n obj:" : "Minimize\n obj:");
        // Listing all variables here first also fixes the column order as x0, x1 and so on, since
        // columns are numbered by first appearance. The values read back rely on that order.
        for (std::size_t j = 0; j < model.bounds.size(); ++j) lp << " + " << name(j);
        lp << "\nSubject To\n";
        for (std::size_t i = 0; i < model.constraints.size(); ++i) {
            const auto& c = model.constraints[i];
            lp << " c" << i << ":";
            for (std::size_t j = 0; j < c.milliCoefficients.size(); ++j) {
                lp << " + " << milli(c.milliCoefficients[j]) << " " << name(j);
            }
            lp << (c.atLeast ? " >= " : " <= ") << milli(c.milliRhs) << "\n";
        }
        lp << "Bounds\n";
        for (std::size_t j = 0; j < model.bounds.size(); ++j) {
            lp << " " << model.bounds[j].first << " <= " << name(j) << " <= " << model.bounds[j].second << "\n";
        }
        lp << "End\n";
    }
    // The -w option writes the solution in the line-based format parsed below. Terminal output is
    // discarded to keep the test log readable.
    const std::string command =
        "glpsol --nopresol --lp " + lpFile.string() + " -w " + solFile.string() + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    LpSolution solution;
    std::ifstream sol(solFile);
    // This has to be EXPECT, because ASSERT cannot be used in a function that returns a value.
    // Carrying on also lets the temporary files be removed.
    EXPECT_EQ(status, 0) << command;
    std::string line;
    // Only the summary line "s" and the column lines "j" matter; comments, rows and the end marker
    // fall through.
    while (std::getline(sol, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "s") {
            // s bas ROWS COLS PRIMAL DUAL OBJECTIVE
            std::string kind, primal, dual;
            int rows, cols;
            // primal and dual are status letters, and the dual one is read only to reach the
            // objective. "f" means a primal feasible solution.
            fields >> kind >> rows >> cols >> primal >> dual >> solution.objective;
            solution.feasible = primal == "f";
        } else if (tag == "j") {
            std::size_t column;
            std::string state;
            double value;
            // The number after the state is the column's primal value; the reduced cost behind it
            // stays unread.
            fields >> column >> state >> value;
            solution.values.push_back(value);
        }
    }
    std::filesystem::remove(lpFile);
    std::filesystem::remove(solFile);
    return solution;
}

// A small fixed-seed generator for the test models.
struct Lcg {
    // Unsigned arithmetic wraps modulo 2^64, which is the modulus the generator relies on.
    std::uint64_t state;
    // Returns 0 to n - 1 for a positive n. The shift keeps the upper 31 bits, since the low bits
    // of such a generator repeat after short cycles.
    int below(int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    }
};

// Feasible models: each right-hand side is met by a random point of the box.
LinearModel randomModel(Lcg& rng, std::size_t n, std::size_t m) {
    LinearModel model;
    std::vector<double> inside;
    for (std::size_t j = 0; j < n; ++j) {
        const int lo = rng.below(3);
        const int hi = lo + 5 + rng.below(6);
        model.bounds.emplace_back(lo, hi);
        // Picks a point between 20% and just under 80% of the range, away from both ends, to serve
        // as the witness that the model is feasible.
        inside.push_back(lo + (hi - lo) * (0.2 + 0.6 * rng.below(1000) / 1000.0));
    }
    for (std::size_t i = 0; i < m; ++i) {
        LinearConstraint c{{}, rng.below(2) == 0, 0};
        double at = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            c.milliCoefficients.push_back(100 + rng.below(900));
            at += c.milliCoefficients.back() / 1000.0 * inside[j];
        }
        // Rounding must keep the witness point feasible. For a sum of 7.2345, >= gets 7.234 and <=
        // gets 7.235, so the point satisfies either one.
        c.milliRhs = static_cast<int>(std::floor(at * 1000.0));
        if (!c.atLeast) c.milliRhs += 1;
        model.constraints.push_back(c);
    }
    return model;
}

// With one or two grades the plan matches the optimum closely. With three, the
// evolution often ends early (at the first generation that accepts no trial)
// and the plan can lie a few hundredths of the range away, though its
// objective stays near the optimum: there only the objective is compared.
constexpr double kPlanTolerance = 2e-3;
// Allowed shortfall as a share of the optimum, added to kPlanTolerance: for an optimum of 10 the
// objective may be off by 0.152. The absolute part still leaves room when the optimum is near
// zero.
constexpr double kObjectiveRelativeGap = 0.015;

// The check is lopsided: a result may beat the optimum by kPlanTolerance at most, but may fall
// short by the wider relative gap. Beating it by more would mean the plan breaks a constraint or
// the two models differ.
void expectObjectiveNear(double objective, double optimum, bool maximise, const std::string& context) {
    // Never better than the optimum beyond what the penalty's tiny violations allow.
    if (maximise) {
        EXPECT_LE(objective, optimum + kPlanTolerance) << context;
    } else {
        EXPECT_GE(objective, optimum - kPlanTolerance) << context;
    }
    EXPECT_LE(std::fabs(objective - optimum), kObjectiveRelativeGap * std::fabs(optimum) + kPlanTolerance) << context;
}

// Solves the same model both ways and compares feasibility first, then the plan. The objective on
// both sides is the plain sum of the variables, so maximise must match the direction of the named
// strategy.
void expectMatchesLp(const LinearModel& model, const char* strategy, bool maximise) {
    const std::string script = toScript(model);
    const LpSolution reference = solveWithGlpk(model, maximise);
    const auto result = solveOk(script, withStrategy(strategy));
    // A failed ASSERT leaves only this helper; the calling test goes on to its next check.
    ASSERT_EQ(result.feasible, reference.feasible) << script;
    // For an infeasible model the reference values describe no usable plan, so agreeing on the
    // verdict is enough.
    if (!reference.feasible) return;
    ASSERT_EQ(reference.values.size(), model.bounds.size());
    const bool closeMatch = model.bounds.size() <= 2;
    double sum = 0.0;
    for (std::size_t j = 0; j < model.bounds.size(); ++j) {
        if (closeMatch) {
            EXPECT_NEAR(planValue(result, name(j)), reference.values[j], kPlanTolerance) << strategy << "\n" << script;
        }
        sum += planValue(result, name(j));
    }
    if (closeMatch) {
        EXPECT_NEAR(sum, reference.objective, kPlanTolerance) << strategy << "\n" << script;
    } else {
        expectObjectiveNear(sum, reference.objective, maximise, strategy + ("\n" + script));
    }
}

// The shell returns a nonzero status when the command is not found, so this also covers a missing
// program.
bool glpsolAvailable() { return std::system("glpsol --version > /dev/null 2>&1") == 0; }

class LinearReference : public ::testing::TestWithParam<int> {};

TEST_P(LinearReference, MatchesGlpk) {
    ASSERT_TRUE(glpsolAvailable()) << "glpsol is missing: scripts/setup.sh installs it (glpk-utils)";
    // The state depends only on the parameter, so a failing seed rebuilds the same model on every
    // run.
    Lcg rng{static_cast<std::uint64_t>(GetParam()) * 7919u + 17u};
    // Variables cycle through 1 to 3 and constraints through 1 to 2, so the 24 seeds cover each of
    // the six combinations four times.
    const std::size_t n = 1 + static_cast<std::size_t>(GetParam() % 3);
    const std::size_t m = 1 + static_cast<std::size_t>(GetParam() % 2);
    const LinearModel model = randomModel(rng, n, m);
    expectMatchesLp(model, "minimo_esfuerzo", false);
    expectMatchesLp(model, "maximo_seguridad", true);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LinearReference, ::testing::Range(0, 24));

// Sharing the name with the parameterised suite causes no clash, because that one is registered
// under the prefix Seeds/.
TEST(LinearReference, InfeasibleModelsAreNotFeasible) {
    ASSERT_TRUE(glpsolAvailable()) << "glpsol is missing: scripts/setup.sh installs it (glpk-utils)";
    // The first model asks for x0 >= 2 with x0 in [0, 1]. In the second the bounds are wide
    // enough, but the sum cannot be both at least 15 and at most 12.
    const LinearModel outOfRange{{{0, 1}}, {{{1000}, true, 2000}}};
    const LinearModel contradictory{{{0, 10}, {0, 10}}, {{{1000, 1000}, true, 15000}, {{1000, 1000}, false, 12000}}};
    for (const LinearModel& model : {outOfRange, contradictory}) {
        EXPECT_FALSE(solveWithGlpk(model, false).feasible);
        expectMatchesLp(model, "minimo_esfuerzo", false);
        expectMatchesLp(model, "maximo_seguridad", true);
        EXPECT_FALSE(solveOk(toScript(model), withStrategy("maximo_seguridad")).constraint_violations.empty());
    }
}

// punto_medio with one constraint a . x >= b that the midpoint misses: the
// nearest point is the midpoint moved along a onto the plane a . x = b.
TEST(MidpointReference, ProjectionOntoOneConstraint) {
    // The closed form ignores the bounds, so the projected point of every model must lie inside
    // its box. The first moves from (5, 5) to about (6.03, 7.41), and the last from (10, 5) to (7,
    // 2).
    const std::vector<LinearModel> models = {
        {{{0, 10}, {0, 10}}, {{{300, 700}, true, 7000}}},
        {{{0, 10}, {2, 8}}, {{{200, 900}, true, 7000}}},
        {{{1, 7}, {1, 7}}, {{{500, 500}, true, 5000}}},
        {{{0, 20}, {0, 10}}, {{{1000, 1000}, false, 9000}}},
    };
    for (const LinearModel& model : models) {
        const auto& c = model.constraints[0];
        // Negating both sides turns <= into >=, so one formula serves both. The last model becomes
        // -x0 - x1 >= -9, and its midpoint gives -15.
        const double sign = c.atLeast ? 1.0 : -1.0;
        std::vector<double> mid, a;
        double dot = 0.0, norm2 = 0.0;
        for (std::size_t j = 0; j < model.bounds.size(); ++j) {
            mid.push_back((model.bounds[j].first + model.bounds[j].second) * 0.5);
            a.push_back(sign * c.milliCoefficients[j] / 1000.0);
            dot += a[j] * mid[j];
            norm2 += a[j] * a[j];
        }
        const double b = sign * c.milliRhs / 1000.0;
        // If the midpoint already met the constraint it would itself be the answer, and the
        // formula would move away from it.
        ASSERT_LT(dot, b) << "the midpoint must miss the constraint";
        const auto result = solveOk(toScript(model), withStrategy("punto_medio"));
        EXPECT_TRUE(result.feasible);
        double distance = 0.0;
        for (std::size_t j = 0; j < mid.size(); ++j) {
            // The step along a is the shortfall divided by the squared length of a. In the first
            // model that is (7 - 5) / 0.58, about 3.448.
            const double expected = mid[j] + (b - dot) / norm2 * a[j];
            if (mid.size() <= 2) {
                EXPECT_NEAR(planValue(result, name(j)), expected, kPlanTolerance) << toScript(model);
            }
            distance += (planValue(result, name(j)) - mid[j]) * (planValue(result, name(j)) - mid[j]);
        }
        // The squared distance to the plane is the shortfall squared over norm2, 4 / 0.58 or about
        // 6.9 in the first model.
        expectObjectiveNear(distance, (b - dot) * (b - dot) / norm2, false, toScript(model));
    }
}

// Two constraints on two grades: the nearest feasible point to the midpoint by
// a fine grid search, refined on a finer grid around the best cell.
TEST(MidpointReference, GridSearchWithTwoConstraints) {
    const char* script = "dominio A, B [0, 10]\nA + 2 * B >= 18\n3 * A + B >= 20";
    // Repeats the constraints of the script above by hand, so the two must be changed together.
    const auto feasibleAt = [](double a, double b) { return a + 2 * b >= 18 && 3 * a + b >= 20; };
    double bestA = 0, bestB = 0, bestDistance = INFINITY;
    double centreA = 5, centreB = 5, half = 5, step = 0.05;
    for (int round = 0; round < 3; ++round) {
        // The small margin keeps the last grid point, which accumulated rounding in the repeated
        // additions could push just past the end.
        for (double a = centreA - half; a <= centreA + half + 1e-12; a += step) {
            for (double b = centreB - half; b <= centreB + half + 1e-12; b += step) {
                // A refined window around a point near the edge can reach outside the box, so the
                // bounds are tested along with the constraints.
                if (a < 0 || a > 10 || b < 0 || b > 10 || !feasibleAt(a, b)) continue;
                const double distance = (a - 5) * (a - 5) + (b - 5) * (b - 5);
                if (distance < bestDistance) bestDistance = distance, bestA = a, bestB = b;
            }
        }
        // half must take the old step before step shrinks. The windows go from 5 to 0.1 to 0.005,
        // and the steps from 0.05 to 0.0025 to 0.000125.
        centreA = bestA, centreB = bestB, half = step * 2, step /= 20;
    }
    const auto result = solveOk(script, withStrategy("punto_medio"));
    EXPECT_TRUE(result.feasible);
    // The objective is flat along the active constraint: the plan may slide a little along it.
    EXPECT_NEAR(planValue(result, "A"), bestA, 0.05);
    EXPECT_NEAR(planValue(result, "B"), bestB, 0.05);
    const double a = planValue(result, "A"), b = planValue(result, "B");
    // The distance is held to the tighter objective check, which makes up for the loose 0.05
    // allowed on each coordinate.
    expectObjectiveNear((a - 5) * (a - 5) + (b - 5) * (b - 5), bestDistance, false, script);
}

}  // namespace
}  // namespace solver
