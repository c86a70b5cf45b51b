// Generated solver workloads whose cost grows with one size parameter, shared
// by the native benchmark and the WebAssembly module's comparison runs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace solver::bench {

struct BenchCase {
    std::string family;  // e.g. "free_variables"
    int size;            // the parameter that grows along the family
    std::string script;
    // Configuration keys and values, passed to solve as a configuration object.
    std::string strategy;
    std::vector<std::pair<std::string, double>> settings;

    std::string name() const;        // "family/size"
    std::string configJson() const;  // the configuration as a JSON object text
};

std::vector<BenchCase> freeVariableCases();   // 1 to 64 free variables
std::vector<BenchCase> constraintCases();     // 1 to 64 constraints over 4 free variables
std::vector<BenchCase> assignmentChainCases();  // chains of depth 1 to 20, written in reverse order
std::vector<BenchCase> sampleCountCases();    // 0 to 32,000 Monte Carlo samples
std::vector<BenchCase> generationCases();     // 0 to 1,000 generations on a flat objective
std::vector<BenchCase> lineGrowthCases();     // 1,000 to 20,000 constraint lines over 4 free variables
std::vector<BenchCase> freeVariableGrowthCases();  // 100 to 10,000 free variables, one line each

std::vector<BenchCase> allCases();

}  // namespace solver::bench
