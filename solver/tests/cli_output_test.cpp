/*
 * Checks the JSON text that cli::resultText makes of a solver result. Malformed bytes must come
 * out as replacement characters, valid UTF-8 must pass unchanged and the plan must keep its order.
 * One test gets its result from solve, while the others fill in the fields by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "result_json.hpp"
#include "solver/solver.hpp"

namespace solver {
namespace {

// U+FFFD in UTF-8, the three bytes expected in place of a malformed one.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(CliOutput, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // A label written in Latin-1: "Aprobé" ends in the single byte 0xE9.
    const SolveOutcome outcome = solve("dominio A [0, 10]\nAprob\xE9: A >= 4\n", ConfigValue::object());
    ASSERT_TRUE(std::holds_alternative<JsSolverResult>(outcome));
    const std::string text = cli::resultText(std::get<JsSolverResult>(outcome));
    EXPECT_NE(text.find("\"label\": \"Aprob" + kReplacement + "\""), std::string::npos) << text;
}

TEST(CliOutput, ReplacesInEveryTextField) {
    struct Case {
        const char* name;
        JsSolverResult result;
        std::string expected;
    };
    // Each of these builders spoils a single field, so a failing case points to the field that was
    // not handled.
    const auto withPlan = [] {
        JsSolverResult r;
        r.plan = {{"N\xF1", 1.0}};
        return r;
    };
    const auto withViolation = [] {
        JsSolverResult r;
        r.constraint_violations = {"x\xC3"};  // a sequence cut short
        return r;
    };
    const auto withStrategy = [] {
        JsSolverResult r;
        r.strategy = "\xFF";
        return r;
    };
    const Case cases[] = {
        {"plan key", withPlan(), "\"N" + kReplacement + "\": 1.0"},
        {"violation", withViolation(), "\"x" + kReplacement + "\""},
        {"strategy", withStrategy(), "\"strategy\": \"" + kReplacement + "\""},
    };
    for (const Case& c : cases) {
        const std::string text = cli::resultText(c.result);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << ": " << text;
    }
}

TEST(CliOutput, KeepsValidUtf8AsItIs) {
    JsSolverResult result;
    result.strategy = "m\xC3\xADnimo";
    EXPECT_NE(cli::resultText(result).find("\"strategy\": \"m\xC3\xADnimo\""), std::string::npos);
}

TEST(CliOutput, PlanKeepsItsOrderAndEveryEntry) {
    // The driver writes the plan in the result's own order (here not the keys' sorted order).
    JsSolverResult result;
    for (int i = 999; i >= 0; --i) result.plan.emplace_back("g" + std::to_string(i), i * 0.5);
    result.plan.emplace_back("Nota", 4.25);
    // ordered_json keeps the keys in the order of the text. The plain json type would sort them,
    // putting g0 before g999, and the comparison by index would fail.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(cli::resultText(result));
    const auto& plan = json.at("plan");
    // Stops the test on a size mismatch, so that the loop below cannot index past the end of
    // result.plan.
    ASSERT_EQ(plan.size(), result.plan.size());
    std::size_t index = 0;
    for (const auto& [name, value] : plan.items()) {
        EXPECT_EQ(name, result.plan[index].first);
        EXPECT_EQ(value.get<double>(), result.plan[index].second);
        ++index;
    }
}

}  // namespace
}  // namespace solver
