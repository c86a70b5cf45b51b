// Command-line driver: solves a script file and prints the result as JSON.
//
//   solver_cli SCRIPT [--strategy ID] [--config JSON]
//
// --config is a JSON object read like the host's configuration value;
// --strategy sets its "strategy" key. Numbers that JSON cannot hold are
// printed as the strings "NaN", "Infinity" and "-Infinity"; a constraint
// without label has no "label" key. A failed solve prints its message on
// standard error and exits with status 1.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "result_json.hpp"
#include "solver/solver.hpp"

namespace {

solver::ConfigValue toConfigValue(const nlohmann::json& json) {
    using solver::ConfigValue;
    switch (json.type()) {
        case nlohmann::json::value_t::null: return ConfigValue::null();
        case nlohmann::json::value_t::boolean: return ConfigValue::fromBool(json.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return ConfigValue::fromNumber(json.get<double>());
        case nlohmann::json::value_t::string: return ConfigValue::fromString(json.get<std::string>());
        case nlohmann::json::value_t::object: {
            ConfigValue value = ConfigValue::object();
            for (const auto& [key, member] : json.items()) value.members[key] = toConfigValue(member);
            return value;
        }
        default: return ConfigValue::other();
    }
}

int usage() {
    std::cerr << "usage: solver_cli SCRIPT [--strategy ID] [--config JSON]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath;
    std::string strategy;
    bool haveStrategy = false;
    nlohmann::json config = nlohmann::json::object();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--strategy" && i + 1 < argc) {
            strategy = argv[++i];
            haveStrategy = true;
        } else if (arg == "--config" && i + 1 < argc) {
            try {
                config = nlohmann::json::parse(argv[++i]);
            } catch (const nlohmann::json::exception& error) {
                std::cerr << "solver_cli: --config is not valid JSON: " << error.what() << "\n";
                return 2;
            }
        } else if (scriptPath.empty() && arg.rfind("--", 0) != 0) {
            scriptPath = arg;
        } else {
            return usage();
        }
    }
    if (scriptPath.empty()) return usage();
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        std::cerr << "solver_cli: cannot read " << scriptPath << "\n";
        return 2;
    }
    std::ostringstream script;
    script << in.rdbuf();
    if (haveStrategy && config.is_object()) config["strategy"] = strategy;

    const solver::SolveOutcome outcome = solver::solve(script.str(), toConfigValue(config));
    if (const auto* error = std::get_if<solver::SolveError>(&outcome)) {
        std::cerr << error->message << "\n";
        return 1;
    }
    std::cout << solver::cli::resultText(std::get<solver::JsSolverResult>(outcome)) << "\n";
    return 0;
}
