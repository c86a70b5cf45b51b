#include "result_json.hpp"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

namespace solver::cli {
namespace {

using Json = nlohmann::ordered_json;

Json number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

// The plan in its own order. Its names are distinct, so the entries are
// appended as they are: inserting by key searches the keys so far, which
// made a plan of n entries cost n squared.
Json planJson(const JsSolverResult& result) {
    Json::object_t entries;
    std::vector<Json::object_t::value_type>& list = entries;
    list.reserve(result.plan.size());
    for (const auto& [name, value] : result.plan) list.emplace_back(name, number(value));
    return Json(std::move(entries));
}

Json toJson(const JsSolverResult& result) {
    Json plan = planJson(result);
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
