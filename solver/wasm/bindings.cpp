// JavaScript face of the solver: converts the configuration value in and the
// result records out, and reports a solve failure as {error} so that the glue
// can raise it without unwinding through C++ frames.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <variant>

#include "solver/solver.hpp"

using emscripten::val;

namespace {

solver::ConfigValue scalarFromJs(const val& value) {
    const std::string type = value.typeOf().as<std::string>();
    if (type == "undefined") return solver::ConfigValue::undefined();
    if (type == "boolean") return solver::ConfigValue::fromBool(value.as<bool>());
    if (type == "number") return solver::ConfigValue::fromNumber(value.as<double>());
    if (type == "string") return solver::ConfigValue::fromString(value.as<std::string>());
    if (type == "object") return value.isNull() ? solver::ConfigValue::null() : solver::ConfigValue::object();
    return solver::ConfigValue::other();
}

// Members are converted one level deep: the configuration reads only scalar
// fields, and a nested object (possibly cyclic) only needs its kind.
solver::ConfigValue configFromJs(const val& value) {
    solver::ConfigValue config = scalarFromJs(value);
    if (config.kind != solver::ConfigValue::Kind::Object) return config;
    const val keys = val::global("Object").call<val>("keys", value);
    const unsigned count = keys["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
        const std::string key = keys[i].as<std::string>();
        config.members.emplace(key, scalarFromJs(value[key]));
    }
    return config;
}

// Plain assignment of "__proto__" would change the prototype instead of adding
// the key, and that name is a valid variable name.
void setOwnProperty(val& object, const std::string& key, const val& value) {
    if (key == "__proto__") {
        val descriptor = val::object();
        descriptor.set("value", value);
        descriptor.set("writable", true);
        descriptor.set("enumerable", true);
        descriptor.set("configurable", true);
        val::global("Object").call<void>("defineProperty", object, key, descriptor);
    } else {
        object.set(key, value);
    }
}

val textsToJs(const std::vector<std::string>& texts) {
    val array = val::array();
    for (const std::string& text : texts) array.call<void>("push", text);
    return array;
}

val resultToJs(const solver::JsSolverResult& result) {
    val plan = val::object();
    for (const auto& [name, value] : result.plan) setOwnProperty(plan, name, val(value));

    val libertad = val::array();
    for (const solver::LibertadEntry& entry : result.libertad) {
        val item = val::object();
        item.set("label", entry.label ? val(*entry.label) : val::undefined());
        item.set("raw", entry.raw);
        item.set("slack", entry.slack);
        item.set("penalty", entry.penalty);
        libertad.call<void>("push", item);
    }

    val out = val::object();
    out.set("feasible", result.feasible);
    out.set("plan", plan);
    out.set("penalty", result.penalty);
    out.set("strategy", result.strategy);
    out.set("probability", result.probability);
    out.set("effectiveness", result.effectiveness);
    out.set("montecarlo_samples", result.montecarlo_samples);
    out.set("constraint_violations", textsToJs(result.constraint_violations));
    out.set("libertad", libertad);
    out.set("elapsed_ms", static_cast<double>(result.elapsed_ms));
    return out;
}

val solveForJs(const std::string& script, const val& config) {
    const solver::SolveOutcome outcome = solver::solve(script, configFromJs(config));
    val reply = val::object();
    if (const auto* failure = std::get_if<solver::SolveError>(&outcome)) {
        reply.set("error", failure->message);
    } else {
        reply.set("result", resultToJs(std::get<solver::JsSolverResult>(outcome)));
    }
    return reply;
}

val validateForJs(const std::string& script, const val& config) {
    const solver::JsValidationResult validation = solver::validate(script, configFromJs(config));
    val out = val::object();
    out.set("valid", validation.valid);
    out.set("errors", textsToJs(validation.errors));
    return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(solver) {
    emscripten::function("solve", &solveForJs);
    emscripten::function("validate", &validateForJs);
}
