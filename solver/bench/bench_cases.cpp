// Prints the solver's benchmark workloads as JSON, so that the WebAssembly
// comparison (solver/worker/bench.mjs) runs exactly the native benchmark's inputs.
#include <iostream>

#include <nlohmann/json.hpp>

#include "families.hpp"

int main() {
    nlohmann::ordered_json cases = nlohmann::ordered_json::array();
    for (const auto& c : solver::bench::allCases()) {
        cases.push_back({{"name", c.name()}, {"script", c.script}, {"config", nlohmann::ordered_json::parse(c.configJson())}});
    }
    std::cout << cases.dump(2) << "\n";
    return 0;
}
