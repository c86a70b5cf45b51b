/*
 * Runs the solver's public steps on short scripts and pins down exactly what each returns. Config
 * tests turn JavaScript-like values into settings; ScriptCheck requires that validate and solve
 * report the same messages for one script and configuration. The Solve tests and AllGradesKnown
 * then check the solved result: plan, slacks, penalty, probability and feasibility. Parameterised
 * suites pair a case struct with a PrintTo overload and a table of cases. Two outcomes stay
 * distinct throughout: a script with messages still yields a result, marked infeasible, while
 * bounds that cannot be sampled make solve return a SolveError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model.hpp"
#include "support.hpp"

namespace solver {
namespace {

using testing::config;
using testing::inPlan;
using testing::planValue;
using testing::solveOk;
using testing::withStrategy;

using V = ConfigValue;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares field by field with NaN counted as equal to NaN, because a plain == would report two
// identical settings as different as soon as one field holds NaN.
bool sameSettings(const JsConfigInput& a, const JsConfigInput& b) {
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return a.strategy == b.strategy && same(a.default_domain_lo, b.default_domain_lo) &&
           same(a.default_domain_hi, b.default_domain_hi) && same(a.penalty_weight, b.penalty_weight) &&
           a.montecarlo_n == b.montecarlo_n && same(a.feasibility_tol, b.feasibility_tol) &&
           a.popsize == b.popsize && a.max_iter == b.max_iter;
}

TEST(Config, DefaultsForNonObjects) {
    for (const V& value : {V::undefined(), V::null(), V::fromNumber(3), V::fromString("x"), V::other()}) {
        EXPECT_TRUE(sameSettings(resolveSolverConfig(value), JsConfigInput{}));
    }
}

// Numbers pass through without range checks: infinity, NaN and -5 all arrive unchanged. Null and
// undefined behave like an absent field, so feasibility_tol and max_iter keep their defaults while
// the fields around them are still read.
TEST(Config, ReadsGivenFieldsAndIgnoresOthers) {
    const auto settings = resolveSolverConfig(config({{"strategy", V::fromString("minimo_varianza")},
                                                      {"default_domain_lo", V::fromNumber(1)},
                                                      {"default_domain_hi", V::fromNumber(kInf)},
                                                      {"penalty_weight", V::fromNumber(kNaN)},
                                                      {"montecarlo_n", V::fromNumber(-5)},
                                                      {"feasibility_tol", V::null()},
                                                      {"popsize", V::fromNumber(2147483647.0)},
                                                      {"max_iter", V::undefined()},
                                                      {"unknown", V::fromBool(true)}}));
    EXPECT_EQ(settings.strategy, Strategy::MinimoVarianza);
    EXPECT_EQ(settings.default_domain_lo, 1);
    EXPECT_EQ(settings.default_domain_hi, kInf);
    EXPECT_TRUE(std::isnan(settings.penalty_weight));
    EXPECT_EQ(settings.montecarlo_n, -5);
    EXPECT_EQ(settings.feasibility_tol, 0.0001);
    // 2147483647 is the largest 32-bit signed integer and must be accepted; the fallback cases
    // below reject the next value up.
    EXPECT_EQ(settings.popsize, 2147483647);
    EXPECT_EQ(settings.max_iter, 1000);
}

struct FallbackCase {
    const char* key;
    V value;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// case type. Without it a failing case is printed as raw bytes.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.key; }

class ConfigFallback : public ::testing::TestWithParam<FallbackCase> {};

// One field of the wrong kind discards the whole configuration, not just that field. The two good
// entries differ from the defaults, so a resolver that merely skipped the bad field would fail
// here.
TEST_P(ConfigFallback, WrongKindGivesAllDefaults) {
    V value = config({{"montecarlo_n", V::fromNumber(10)}, {"strategy", V::fromString("minimo_esfuerzo")}});
    // When the case names montecarlo_n or strategy this replaces the good entry, and the other
    // good entry remains to show that it was dropped too.
    value.members[GetParam().key] = GetParam().value;
    const auto settings = resolveSolverConfig(value);
    EXPECT_TRUE(sameSettings(settings, JsConfigInput{}));
}

// Integer fields need a finite whole number within 32 bits, so 2.5, NaN, infinity and one step
// past either end all fail. Nothing is converted between kinds: the text "10" is not a number, and
// neither is true.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConfigFallback,
    ::testing::Values(FallbackCase{"popsize", V::fromNumber(2.5)}, FallbackCase{"strategy", V::fromNumber(7)},
                      FallbackCase{"max_iter", V::fromNumber(2147483648.0)},
                      FallbackCase{"max_iter", V::fromNumber(-2147483649.0)},
                      FallbackCase{"montecarlo_n", V::fromNumber(kNaN)},
                      FallbackCase{"montecarlo_n", V::fromNumber(kInf)},
                      FallbackCase{"popsize", V::fromString("10")},
                      FallbackCase{"penalty_weight", V::fromString("1")},
                      FallbackCase{"feasibility_tol", V::fromBool(true)},
                      FallbackCase{"default_domain_lo", V::object()},
                      FallbackCase{"default_domain_hi", V::other()}));

// Unrecognised text is still of the right kind, so it selects PuntoMedio instead of triggering the
// fallback. Negative zero counts as a whole number and reads as 0.
TEST(Config, UnknownStrategyTextSelectsPuntoMedio) {
    EXPECT_EQ(resolveSolverConfig(withStrategy("Punto_Medio")).strategy, Strategy::PuntoMedio);
    EXPECT_EQ(resolveSolverConfig(withStrategy("Balance")).strategy, Strategy::PuntoMedio);
    EXPECT_EQ(resolveSolverConfig(withStrategy("maximo_seguridad")).strategy, Strategy::MaximoSeguridad);
    EXPECT_EQ(resolveSolverConfig(config({{"montecarlo_n", V::fromNumber(-0.0)}})).montecarlo_n, 0);
}

// The result reports the name of the strategy that was resolved, not the text that was passed in.
TEST(Solve, CapitalisedStrategyReportsPuntoMedio) {
    EXPECT_EQ(solveOk("x >= 1", withStrategy("Punto_Medio")).strategy, "punto_medio");
    EXPECT_EQ(solveOk("x >= 1", withStrategy("minimo_esfuerzo")).strategy, "minimo_esfuerzo");
}

// A default domain with both ends at 0 means that none is configured, so variables without their
// own domain are reported instead of being fixed at 0.
const V kNoDefaultDomain = config({{"default_domain_lo", V::fromNumber(0)}, {"default_domain_hi", V::fromNumber(0)}});

// The same settings go to validate and to solve. An empty message list means the script must be
// valid.
struct CheckCase {
    const char* script;
    V settings;
    std::vector<std::string> messages;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.script; }

class ScriptCheck : public ::testing::TestWithParam<CheckCase> {};

// For a script with messages, solve repeats them as constraint violations and returns fixed
// fields: infinite penalty, no plan, and zero for the probability, effectiveness, samples and
// time. For a valid script the solve only has to succeed.
TEST_P(ScriptCheck, ListsMessagesInOrder) {
    const auto validation = validate(GetParam().script, GetParam().settings);
    EXPECT_EQ(validation.errors, GetParam().messages);
    EXPECT_EQ(validation.valid, GetParam().messages.empty());
    const auto result = solveOk(GetParam().script, GetParam().settings);
    if (!GetParam().messages.empty()) {
        EXPECT_EQ(result.constraint_violations, GetParam().messages);
        EXPECT_FALSE(result.feasible);
        EXPECT_TRUE(result.plan.empty());
        EXPECT_EQ(result.penalty, kInf);
        EXPECT_EQ(result.probability, 0);
        EXPECT_EQ(result.effectiveness, 0);
        EXPECT_EQ(result.montecarlo_samples, 0);
        EXPECT_EQ(result.elapsed_ms, 0);
        EXPECT_TRUE(result.libertad.empty());
        // No case in the table sets a strategy, so the default name is expected.
        EXPECT_EQ(result.strategy, "punto_medio");
    }
}

const char* kNoConstraint = "El script debe tener al menos una restricción (>=, <=, >, <, ==)";

INSTANTIATE_TEST_SUITE_P(
    Messages, ScriptCheck,
    ::testing::Values(
        CheckCase{"", V::undefined(), {}}, CheckCase{"// solo\n\n  // comentarios\n", V::undefined(), {}},
        CheckCase{"dominio A [0, 10]", V::undefined(), {kNoConstraint}},
        CheckCase{"// cabecera\n\nNota != 4\nA = 1\nx = y;\n",
                  V::undefined(),
                  {"Línea 3: no se pudo interpretar — 'Nota != 4'", "Línea 5: no se pudo interpretar — 'x = y;'",
                   kNoConstraint}},
        CheckCase{"a\r\n\r\nb >= 1\r\n", V::undefined(), {"Línea 1: no se pudo interpretar — 'a'"}},
        CheckCase{"B + A >= 4", V::undefined(), {}},
        CheckCase{"B + A >= 4",
                  kNoDefaultDomain,
                  {"Variable 'A' no tiene dominio definido y no hay default_domain configurado",
                   "Variable 'B' no tiene dominio definido y no hay default_domain configurado"}},
        CheckCase{"dominio B [0, 1]\nN = B + A\nN >= 1",
                  kNoDefaultDomain,
                  {"Variable 'A' no tiene dominio definido y no hay default_domain configurado"}},
        CheckCase{"dominio A [0, 1]\nbad line\nA >= 1", kNoDefaultDomain,
                  {"Línea 2: no se pudo interpretar — 'bad line'"}}));

// With nothing to violate, the probability is 1 and the default sample count of 2000 is still
// reported.
TEST(Solve, EmptyScriptIsFeasible) {
    for (const char* script : {"", "// nada\n"}) {
        const auto result = solveOk(script);
        EXPECT_TRUE(result.feasible);
        EXPECT_TRUE(result.plan.empty());
        EXPECT_EQ(result.penalty, 0);
        EXPECT_EQ(result.probability, 1);
        EXPECT_EQ(result.effectiveness, 1);
        EXPECT_EQ(result.montecarlo_samples, 2000);
        EXPECT_TRUE(result.constraint_violations.empty());
        EXPECT_TRUE(result.libertad.empty());
    }
}

// Every grade here is assigned, leaving no free variable, so the probability is exactly 0 or 1 and
// can be compared without a tolerance.
struct KnownCase {
    const char* script;
    bool feasible;
    double probability;
    double effectiveness;
    std::vector<std::string> violations;
};

void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.script; }

class AllGradesKnown : public ::testing::TestWithParam<KnownCase> {};

TEST_P(AllGradesKnown, JudgesExactTests) {
    const auto result = solveOk(GetParam().script);
    EXPECT_EQ(result.feasible, GetParam().feasible);
    EXPECT_EQ(result.probability, GetParam().probability);
    EXPECT_EQ(result.effectiveness, GetParam().effectiveness);
    EXPECT_EQ(result.constraint_violations, GetParam().violations);
}

// Feasibility is judged more strictly than probability. A miss of 1e-10 on == passes both; a miss
// of 1e-5, or equality under a strict >, fails feasibility but keeps probability 1; a miss of a
// whole point fails both. In the last case 3 / 0 leaves Nota undefined, which counts as a
// violation, while the constant constraint 1 >= 0 holds and is not listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllGradesKnown,
    ::testing::Values(KnownCase{"Nota = 4\nNota > 4", false, 1, 0, {"Nota > 4"}},
                      KnownCase{"Nota = 4\nNota >= 4", true, 1, 1, {}},
                      KnownCase{"Nota = 4.0000000001\nNota == 4", true, 1, 1, {}},
                      KnownCase{"Nota = 4.00001\nNota == 4", false, 1, 0, {"Nota == 4"}},
                      KnownCase{"Nota = 3\nNota >= 4", false, 0, 0, {"Nota >= 4"}},
                      KnownCase{"Nota = 3 / 0\nNota >= 4\n1 >= 0", false, 0, 0, {"Nota >= 4"}}));

// Dividing by zero leaves N undefined rather than infinite, so it drops out of the plan. Its
// constraint gets a NaN slack and a fixed penalty of 1e6, while M, which does not depend on N, is
// still computed.
TEST(Solve, DivisionByZeroLeavesTargetOut) {
    const auto result = solveOk("dominio A [0, 10]\nN = A / 0\nM = A + 1\nN >= 4\nM >= 2");
    EXPECT_FALSE(inPlan(result, "N"));
    EXPECT_TRUE(inPlan(result, "M"));
    EXPECT_TRUE(inPlan(result, "A"));
    ASSERT_EQ(result.libertad.size(), 2u);
    EXPECT_TRUE(std::isnan(result.libertad[0].slack));
    EXPECT_EQ(result.libertad[0].penalty, 1e6);
    EXPECT_EQ(result.constraint_violations, std::vector<std::string>{"N >= 4"});
    EXPECT_FALSE(result.feasible);
    EXPECT_EQ(result.probability, 0);
}

// The later line replaces the earlier one and the ranges are not intersected. The strategy pushes
// A down to its lower bound, so 20 shows which range was used.
TEST(Solve, LaterDomainLineGivesBounds) {
    const auto result = solveOk("dominio A [0, 10]\nA in [20, 30]\nA >= 0", withStrategy("minimo_esfuerzo"));
    EXPECT_NEAR(planValue(result, "A"), 20, 1e-6);
}

// Entries follow the order of the constraints, and assignments get none: ten lines give six. Slack
// is positive when there is room: 5.5 - 4 = 1.5 for >=, and 6 - 5.5 = 0.5 for <.
TEST(Solve, SlackExamples) {
    const auto result = solveOk(
        "Nota = 5.5\nSiete = 7\nCasi = 3.00001\nTres = 3\n"
        "Final: Nota >= 4\nSiete <= 7\nCasi == 3\nTres >= 4\nNota < 6\nNota > 6");
    ASSERT_EQ(result.libertad.size(), 6u);
    EXPECT_EQ(result.libertad[0].label, std::optional<std::string>("Final"));
    EXPECT_EQ(result.libertad[0].raw, "Final: Nota >= 4");
    EXPECT_EQ(result.libertad[0].slack, 1.5);
    EXPECT_EQ(result.libertad[1].label, std::nullopt);
    EXPECT_EQ(result.libertad[1].slack, 0);
    EXPECT_EQ(result.libertad[2].slack, 0);
    EXPECT_EQ(result.libertad[2].penalty, 0);
    EXPECT_EQ(result.libertad[3].slack, -1);
    EXPECT_EQ(result.libertad[3].penalty, 1);
    EXPECT_EQ(result.libertad[4].slack, 0.5);
    EXPECT_EQ(result.libertad[5].slack, -0.5);
    // A strict comparison adds 1e-9 to the miss: 6 - 5.5 + 1e-9. The 1e-15 tolerance is tight
    // enough to notice if that margin disappears.
    EXPECT_NEAR(result.libertad[5].penalty, 0.5 + 1e-9, 1e-15);
    // The plan keeps the order of assignment in the script, and 3.00001 appears as 3.0 because
    // plan values are rounded to four decimals.
    EXPECT_EQ(result.plan, (std::vector<std::pair<std::string, double>>{
                               {"Nota", 5.5}, {"Siete", 7}, {"Casi", 3.0}, {"Tres", 3}}));
}

TEST(Solve, AssignmentsInReverseOrderSettleInPasses) {
    const auto result = solveOk("C = B + 1\nB = A + 1\nA = 1\nC >= 3");
    EXPECT_EQ(planValue(result, "C"), 3);
    EXPECT_TRUE(result.feasible);
    // Twelve targets written in reverse order need twelve passes; after ten the first two are still undefined.
    std::string chain = "L0 >= 0\n";
    // Builds L0 = L1 + 1 down to L10 = L11 + 1, so each line needs a value defined below it. The
    // first pass settles only L11, and each later pass settles one more.
    for (int i = 0; i < 11; ++i) chain += "L" + std::to_string(i) + " = L" + std::to_string(i + 1) + " + 1\n";
    chain += "L11 = 0\n";
    const auto longChain = solveOk(chain);
    EXPECT_FALSE(inPlan(longChain, "L0"));
    EXPECT_FALSE(inPlan(longChain, "L1"));
    // The tenth pass reaches L2, which is nine steps above L11 = 0.
    EXPECT_EQ(planValue(longChain, "L2"), 9);
}

// Plan values are rounded to four decimals and the penalty to ten. The penalty is the squared miss
// of A <= 0 taken before rounding: (1/3)^2 = 0.1111111111, whereas 0.3333^2 would give 0.11108889.
TEST(Solve, RoundsResultFields) {
    const auto result = solveOk("A = 1 / 3\nB = 2 / 3\nA + B >= 0\nA <= 0");
    EXPECT_EQ(planValue(result, "A"), 0.3333);
    EXPECT_EQ(planValue(result, "B"), 0.6667);
    EXPECT_EQ(result.penalty, 0.1111111111);
    EXPECT_EQ(roundTo(2.5e-5, 4), 0.0);
    // Scaled by 10^4 this is -0.5, and halves round away from zero.
    EXPECT_EQ(roundTo(-0.00005, 4), -0.0001);
    // Scaling 1e305 by 10^4 would overflow to infinity, so a value that large must come back
    // unchanged.
    EXPECT_EQ(roundTo(1e305, 4), 1e305);
    EXPECT_TRUE(std::isnan(roundTo(kNaN, 4)));
}

struct BadBoundsCase {
    const char* script;
};

void PrintTo(const BadBoundsCase& c, std::ostream* os) { *os << c.script; }

class UnsampleableBounds : public ::testing::TestWithParam<BadBoundsCase> {};

// Such bounds give a SolveError with a message, and the following good script must still solve, so
// a failed run may leave no state behind.
TEST_P(UnsampleableBounds, FailSolveAndLeaveModuleUsable) {
    const auto outcome = solve(GetParam().script, V::undefined());
    ASSERT_TRUE(std::holds_alternative<SolveError>(outcome));
    EXPECT_FALSE(std::get<SolveError>(outcome).message.empty());
    EXPECT_TRUE(solveOk("dominio A [0, 1]\nA >= 0").feasible);
}

// Covers reversed, NaN and infinite ends. In the fourth case both ends are finite but the width,
// 2e308, overflows a double. In the last, one bad domain fails the solve although the other is
// fine.
INSTANTIATE_TEST_SUITE_P(Bounds, UnsampleableBounds,
                         ::testing::Values(BadBoundsCase{"dominio A [5, 1]\nA >= 0"},
                                           BadBoundsCase{"dominio A [nan, 1]\nA >= 0"},
                                           BadBoundsCase{"dominio A [0, inf]\nA >= 0"},
                                           BadBoundsCase{"dominio A [-1e308, 1e308]\nA >= 0"},
                                           BadBoundsCase{"dominio A [0, 1]\ndominio B [1, 0]\nA + B >= 0"}));

// Unlike 0 and 0, the pair 1 and 0 counts as a configured default, so it reaches the solver as a
// reversed range and fails there.
TEST(Solve, UnsampleableDefaultDomainFails) {
    EXPECT_TRUE(std::holds_alternative<SolveError>(
        solve("A >= 0", config({{"default_domain_lo", V::fromNumber(1)}, {"default_domain_hi", V::fromNumber(0)}}))));
}

// Z is never used and N is assigned, so neither is sampled and their impossible bounds cause no
// error. N = 4 is not checked against [9, inf] either.
TEST(Solve, BoundsOfNamesThatAreNotFreeAreIgnored) {
    const auto result = solveOk("dominio Z [5, 1]\ndominio N [9, inf]\nN = 4\nN >= 4");
    EXPECT_TRUE(result.feasible);
}

// The sample count affects only the probability figures: the plan is still found and feasible. A
// negative count is reported as 0.
TEST(Solve, ZeroOrNegativeSamplesGiveZeroProbability) {
    for (double n : {0.0, -10.0}) {
        const auto result = solveOk("dominio A [0, 10]\nA >= 1", config({{"montecarlo_n", V::fromNumber(n)}}));
        EXPECT_TRUE(result.feasible);
        EXPECT_EQ(result.probability, 0);
        EXPECT_EQ(result.effectiveness, 0);
        EXPECT_EQ(result.montecarlo_samples, 0);
    }
}

// Asks only that each solve returns a plan with all three grades, not that the plan is good. The
// huge popsize is paired with one iteration and ten samples, which limits the rest of the work.
TEST(Solve, ExtremeSettingsFinish) {
    const char* script = "dominio A, B, C [0, 10]\nA + B + C >= 12";
    for (const V& settings : {config({{"popsize", V::fromNumber(1)}}), config({{"popsize", V::fromNumber(0)}}),
                              config({{"popsize", V::fromNumber(-2147483648.0)}}),
                              config({{"popsize", V::fromNumber(2147483647.0)}, {"max_iter", V::fromNumber(1)},
                                      {"montecarlo_n", V::fromNumber(10)}}),
                              config({{"max_iter", V::fromNumber(-1)}}),
                              config({{"penalty_weight", V::fromNumber(kNaN)}}),
                              config({{"penalty_weight", V::fromNumber(kInf)}}),
                              config({{"penalty_weight", V::fromNumber(0)}}),
                              config({{"feasibility_tol", V::fromNumber(kNaN)}})}) {
        const auto result = solveOk(script, settings);
        EXPECT_EQ(result.plan.size(), 3u);
    }
}

TEST(Solve, ProbabilityOfHalfTheBox) {
    // A >= 5 holds on half of [0, 10].
    const auto result = solveOk("dominio A [0, 10]\nA >= 5", config({{"montecarlo_n", V::fromNumber(4000)}}));
    // With 4000 samples the standard error is about 0.008, so 0.03 leaves nearly four of them for
    // random variation.
    EXPECT_NEAR(result.probability, 0.5, 0.03);
    EXPECT_GT(result.effectiveness, 0);
    EXPECT_LE(result.effectiveness, 1);
}

}  // namespace
}  // namespace solver
