// The configuration value and the fallback rule of the configuration record.
#include <cmath>

#include "solver/solver.hpp"

namespace solver {

ConfigValue ConfigValue::null() {
    ConfigValue value;
    value.kind = Kind::Null;
    return value;
}

ConfigValue ConfigValue::fromBool(bool b) {
    ConfigValue value;
    value.kind = Kind::Boolean;
    value.boolean = b;
    return value;
}

ConfigValue ConfigValue::fromNumber(double n) {
    ConfigValue value;
    value.kind = Kind::Number;
    value.number = n;
    return value;
}

ConfigValue ConfigValue::fromString(std::string s) {
    ConfigValue value;
    value.kind = Kind::String;
    value.text = std::move(s);
    return value;
}

ConfigValue ConfigValue::object(std::map<std::string, ConfigValue, std::less<>> members) {
    ConfigValue value;
    value.kind = Kind::Object;
    value.members = std::move(members);
    return value;
}

// The readers below accept this kind under no key, so one such value under a known key discards
// the whole record.
ConfigValue ConfigValue::other() {
    ConfigValue value;
    value.kind = Kind::Other;
    return value;
}

std::string_view strategyId(Strategy strategy) {
    switch (strategy) {
        case Strategy::MinimoEsfuerzo: return "minimo_esfuerzo";
        case Strategy::MaximoSeguridad: return "maximo_seguridad";
        case Strategy::PuntoMedio: return "punto_medio";
        case Strategy::MinimoVarianza: return "minimo_varianza";
    }
    // Reached only when the enum holds a number outside its four named values.
    return "punto_medio";
}

namespace {

// The member for key, or nothing when it is absent, undefined or null.
const ConfigValue* given(const ConfigValue& config, std::string_view key) {
    // The map's transparent comparator lets a string_view be looked up without building a
    // std::string.
    const auto it = config.members.find(key);
    if (it == config.members.end()) return nullptr;
    const ConfigValue::Kind kind = it->second.kind;
    // The pointer refers into config's own map, so it is usable only while config lives and keeps
    // that member.
    return kind == ConfigValue::Kind::Undefined || kind == ConfigValue::Kind::Null ? nullptr : &it->second;
}

// False means a value of the wrong kind. An absent key returns true and leaves out untouched,
// which is how the default already stored there survives. NaN and infinities pass unchanged.
bool readNumber(const ConfigValue& config, std::string_view key, double& out) {
    const ConfigValue* value = given(config, key);
    if (!value) return true;
    if (value->kind != ConfigValue::Kind::Number) return false;
    out = value->number;
    return true;
}

bool readWholeNumber(const ConfigValue& config, std::string_view key, std::int32_t& out) {
    const ConfigValue* value = given(config, key);
    if (!value) return true;
    if (value->kind != ConfigValue::Kind::Number) return false;
    const double n = value->number;
    // The range test must come before the cast, since converting an out-of-range double to an
    // integer is undefined. 2000.0 passes; 2000.5 and 2147483648.0 are refused.
    if (!std::isfinite(n) || std::trunc(n) != n || n < -2147483648.0 || n > 2147483647.0) return false;
    out = static_cast<std::int32_t>(n);
    return true;
}

bool readStrategy(const ConfigValue& config, Strategy& out) {
    const ConfigValue* value = given(config, "strategy");
    if (!value) return true;
    if (value->kind != ConfigValue::Kind::String) return false;
    // An unknown name is not an error: "abc" selects PuntoMedio and the other settings still
    // count, whereas a number under this key rejects the record. Matching is exact, including
    // case.
    out = Strategy::PuntoMedio;
    for (const Strategy s : {Strategy::MinimoEsfuerzo, Strategy::MaximoSeguridad, Strategy::PuntoMedio,
                             Strategy::MinimoVarianza}) {
        if (value->text == strategyId(s)) out = s;
    }
    return true;
}

}  // namespace

JsConfigInput resolveSolverConfig(const ConfigValue& config) {
    if (config.kind != ConfigValue::Kind::Object) return {};
    JsConfigInput settings;
    // Reading stops at the first failure, when settings may already be partly filled.
    const bool ok = readStrategy(config, settings.strategy) &&
                    readNumber(config, "default_domain_lo", settings.default_domain_lo) &&
                    readNumber(config, "default_domain_hi", settings.default_domain_hi) &&
                    readNumber(config, "penalty_weight", settings.penalty_weight) &&
                    readWholeNumber(config, "montecarlo_n", settings.montecarlo_n) &&
                    readNumber(config, "feasibility_tol", settings.feasibility_tol) &&
                    readWholeNumber(config, "popsize", settings.popsize) &&
                    readWholeNumber(config, "max_iter", settings.max_iter);
    // A partly filled record is dropped whole: with montecarlo_n 500 and popsize "10" as a string,
    // montecarlo_n returns to 2000.
    return ok ? settings : JsConfigInput{};
}

}  // namespace solver
