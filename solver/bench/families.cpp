#include "families.hpp"

#include <cstdio>

namespace solver::bench {
namespace {

std::string variable(int i) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "x%02d", i);
    return buffer;
}

// A coefficient between 0.100 and 0.999 that varies with i and j.
std::string coefficient(int i, int j) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0.%03d", 100 + (i * 37 + j * 91) % 900);
    return buffer;
}

BenchCase makeCase(std::string family, int size, std::string script,
                   std::vector<std::pair<std::string, double>> settings = {}, std::string strategy = "punto_medio") {
    settings.insert(settings.begin(), {"montecarlo_n", 2000});
    // Later entries win when a family overrides a setting.
    std::vector<std::pair<std::string, double>> merged;
    for (const auto& entry : settings) {
        bool replaced = false;
        for (auto& existing : merged) {
            if (existing.first == entry.first) existing.second = entry.second, replaced = true;
        }
        if (!replaced) merged.push_back(entry);
    }
    return {std::move(family), size, std::move(script), std::move(strategy), std::move(merged)};
}

}  // namespace

std::string BenchCase::name() const { return family + "/" + std::to_string(size); }

std::string BenchCase::configJson() const {
    std::string json = "{\"strategy\": \"" + strategy + "\"";
    for (const auto& [key, value] : settings) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        json += ", \"" + key + "\": " + buffer;
    }
    return json + "}";
}

std::vector<BenchCase> freeVariableCases() {
    std::vector<BenchCase> cases;
    for (int n : {1, 2, 4, 8, 16, 32, 64}) {
        std::string names;
        for (int i = 0; i < n; ++i) names += (i ? ", " : "") + variable(i);
        cases.push_back(makeCase("free_variables", n,
                                 "dominio " + names + " [1, 7]\nNota = prom(" + names + ")\nAprobar: Nota >= 4\n"));
    }
    return cases;
}

std::vector<BenchCase> constraintCases() {
    std::vector<BenchCase> cases;
    for (int m : {1, 2, 4, 8, 16, 32, 64}) {
        std::string script = "dominio A, B, C, D [0, 10]\n";
        for (int i = 0; i < m; ++i) {
            script += "R" + std::to_string(i) + ": " + coefficient(i, 0) + " * A + " + coefficient(i, 1) + " * B + " +
                      coefficient(i, 2) + " * C + " + coefficient(i, 3) + " * D >= " + std::to_string(5 + i % 7) +
                      "\n";
        }
        cases.push_back(makeCase("constraints", m, script));
    }
    return cases;
}

std::vector<BenchCase> assignmentChainCases() {
    std::vector<BenchCase> cases;
    for (int depth : {1, 2, 5, 10, 15, 20}) {
        // The last link comes first, so every pass resolves only one more link.
        std::string script = "dominio A [0, 10]\n";
        for (int i = depth; i >= 1; --i) {
            script += "T" + std::to_string(i) + " = " + (i == 1 ? std::string("A") : "T" + std::to_string(i - 1)) +
                      " + 0.1\n";
        }
        script += "T" + std::to_string(depth) + " >= 5\n";
        cases.push_back(makeCase("assignment_chain", depth, script));
    }
    return cases;
}

std::vector<BenchCase> sampleCountCases() {
    std::vector<BenchCase> cases;
    for (int samples : {0, 1000, 2000, 4000, 8000, 16000, 32000}) {
        cases.push_back(makeCase("montecarlo_samples", samples,
                                 "dominio P, E, T [1, 7]\nNota = 0.3 * P + 0.5 * E + 0.2 * T\nNota >= 4\nT >= 3\n",
                                 {{"montecarlo_n", samples}}));
    }
    return cases;
}

std::vector<BenchCase> generationCases() {
    std::vector<BenchCase> cases;
    // One grade under minimo_varianza with a constraint that always holds: every
    // trial ties and is accepted, so the evolution runs all its generations.
    for (int generations : {0, 10, 100, 500, 1000}) {
        cases.push_back(makeCase("generations", generations, "dominio A [0, 10]\nA >= 0\n",
                                 {{"max_iter", generations}, {"montecarlo_n", 0}}, "minimo_varianza"));
    }
    return cases;
}

// In the two growth families every grade's domain is a single value, so every
// trial ties with its member and is accepted, and the refinement stops after
// its first gradient: the number of evaluations follows from the settings and
// the size alone, and the cost per evaluation can be compared across sizes.
std::vector<BenchCase> lineGrowthCases() {
    std::vector<BenchCase> cases;
    for (int lines : {1000, 2000, 5000, 10000, 20000}) {
        std::string script = "dominio A, B, C, D [5, 5]\n";
        for (int i = 0; i < lines; ++i) {
            script += "R" + std::to_string(i) + ": " + coefficient(i, 0) + " * A + " + coefficient(i, 1) + " * B + " +
                      coefficient(i, 2) + " * C + " + coefficient(i, 3) + " * D >= " + std::to_string(5 + i % 7) +
                      "\n";
        }
        cases.push_back(makeCase("growth_lines", lines, script, {{"max_iter", 20}}));
    }
    return cases;
}

std::vector<BenchCase> freeVariableGrowthCases() {
    std::vector<BenchCase> cases;
    for (int n : {100, 200, 500, 1000, 2000, 5000, 10000}) {
        // One line per grade keeps every line short; the sum runs in script order.
        std::string script;
        for (int i = 0; i < n; ++i) {
            const std::string grade = std::to_string(1 + i % 7);
            script += "g" + std::to_string(i) + " in [" + grade + ", " + grade + "]\n";
        }
        script += "S0 = g0\n";
        for (int i = 1; i < n; ++i) {
            script += "S" + std::to_string(i) + " = S" + std::to_string(i - 1) + " + " + coefficient(i, 0) + " * g" +
                      std::to_string(i) + "\n";
        }
        script += "Nota = S" + std::to_string(n - 1) + " / " + std::to_string(n) + "\nAprobar: Nota >= 1\n";
        cases.push_back(makeCase("growth_free_variables", n, script, {{"popsize", 1}, {"max_iter", 1}}));
    }
    return cases;
}

std::vector<BenchCase> allCases() {
    std::vector<BenchCase> cases;
    for (auto family : {freeVariableCases, constraintCases, assignmentChainCases, sampleCountCases, generationCases,
                        lineGrowthCases, freeVariableGrowthCases}) {
        for (auto& c : family()) cases.push_back(std::move(c));
    }
    return cases;
}

}  // namespace solver::bench
