// Public interface of the grade solver core: the configuration value handed in
// by a host, the result records and the two entry points.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace solver {

// A host-independent picture of the configuration value a caller passes in
// (a JavaScript value in the WebAssembly build, parsed JSON in the driver).
// Numbers are doubles as in JavaScript; whether one is integral is a property
// of its value.
struct ConfigValue {
    enum class Kind { Undefined, Null, Boolean, Number, String, Object, Other };

    Kind kind = Kind::Undefined;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::map<std::string, ConfigValue, std::less<>> members;

    static ConfigValue undefined() { return {}; }
    static ConfigValue null();
    static ConfigValue fromBool(bool value);
    static ConfigValue fromNumber(double value);
    static ConfigValue fromString(std::string value);
    static ConfigValue object(std::map<std::string, ConfigValue, std::less<>> members = {});
    static ConfigValue other();
};

enum class Strategy : int {
    MinimoEsfuerzo = 0,
    MaximoSeguridad = 1,
    PuntoMedio = 2,
    MinimoVarianza = 3,
};

// Canonical id of a strategy, e.g. "punto_medio".
std::string_view strategyId(Strategy strategy);

// The configuration record after the fallback rule has been applied.
struct JsConfigInput {
    Strategy strategy = Strategy::PuntoMedio;
    double default_domain_lo = 0.0;
    double default_domain_hi = 100.0;
    double penalty_weight = 1e6;
    std::int32_t montecarlo_n = 2000;
    double feasibility_tol = 0.0001;
    std::int32_t popsize = 10;
    std::int32_t max_iter = 1000;
};

// Reads the eight known keys; any value of the wrong kind makes the whole
// record fall back to the defaults.
JsConfigInput resolveSolverConfig(const ConfigValue& config);

struct LibertadEntry {
    std::optional<std::string> label;  // absent when the constraint has no label
    std::string raw;
    double slack = 0.0;
    double penalty = 0.0;
};

struct JsSolverResult {
    bool feasible = false;
    std::vector<std::pair<std::string, double>> plan;  // key order carries no meaning
    double penalty = 0.0;
    std::string strategy;
    double probability = 0.0;
    double effectiveness = 0.0;
    std::int32_t montecarlo_samples = 0;
    std::vector<std::string> constraint_violations;
    std::vector<LibertadEntry> libertad;
    std::int64_t elapsed_ms = 0;
};

struct JsValidationResult {
    bool valid = true;
    std::vector<std::string> errors;
};

// The only failure of solve: a free variable whose bounds cannot be sampled.
struct SolveError {
    std::string message;
};

using SolveOutcome = std::variant<JsSolverResult, SolveError>;

// Script problems come back as a result (not feasible, messages in
// constraint_violations); only unsampleable bounds give a SolveError.
SolveOutcome solve(std::string_view script, const ConfigValue& config);

JsValidationResult validate(std::string_view script, const ConfigValue& config);

// Milliseconds from the host's high-resolution clock (steady clock natively,
// performance.now() under Emscripten); only differences are used.
double hostMillis();

}  // namespace solver
