#include "result_json.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace solver::cli {
namespace {

using Json = nlohmann::ordered_json;

Json number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

Json toJson(const JsSolverResult& result) {
    Json plan = Json::object();
    for (const auto& [name, value] : result.plan) plan[name] = number(value);
    Json libertad = Json::array();
    for (const auto& entry : result.libertad) {
        Json item = Json::object();
        if (entry.label) item["label"] = *entry.label;
        item["raw"] = entry.raw;
        item["slack"] = number(entry.slack);
        item["penalty"] = number(entry.penalty);
        libertad.push_back(std::move(item));
    }
    Json json = Json::object();
    json["feasible"] = result.feasible;
    json["plan"] = std::move(plan);
    json["penalty"] = number(result.penalty);
    json["strategy"] = result.strategy;
    json["probability"] = number(result.probability);
    json["effectiveness"] = number(result.effectiveness);
    json["montecarlo_samples"] = result.montecarlo_samples;
    json["constraint_violations"] = result.constraint_violations;
    json["libertad"] = std::move(libertad);
    json["elapsed_ms"] = result.elapsed_ms;
    return json;
}

}  // namespace

std::string resultText(const JsSolverResult& result) {
    return toJson(result).dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace solver::cli
