// The measures every solver stage shares: the parsed script, its free
// variables and bounds, the assignment passes, violations and fitness.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "evaluator.hpp"
#include "solver/solver.hpp"
#include "statement.hpp"

namespace solver {

struct UnparseableLine {
    std::size_t number;
    std::string text;
};

struct ParsedScript {
    std::vector<Statement> statements;  // in script order
    std::vector<UnparseableLine> unparseable;
};

ParsedScript parseScript(std::string_view script);

// Names used in assignments and constraints that no assignment defines,
// sorted byte-wise.
std::vector<std::string> freeVariables(const std::vector<Statement>& statements);

struct Bounds {
    double lo;
    double hi;
};

// Bounds of each free variable: its last domain line, else the default domain.
std::vector<Bounds> variableBounds(const std::vector<Statement>& statements,
                                   const std::vector<std::string>& freeNames, const JsConfigInput& settings);

// The script check's messages in order; empty when the script is valid.
std::vector<std::string> validateScript(const ParsedScript& parsed, const JsConfigInput& settings);

struct CompiledConstraint {
    CompareOp op;
    Program lhs;
    Program rhs;
    const Constraint* source;
};

// The statements with every variable resolved to a slot: free variables take
// slots 0..freeCount-1 in their sorted order, assignment targets the rest.
struct Model {
    std::vector<std::string> slotNames;
    std::size_t freeCount = 0;
    struct CompiledAssignment {
        std::uint32_t slot;
        Program program;
    };
    std::vector<CompiledAssignment> assignments;  // script order
    std::vector<CompiledConstraint> constraints;  // script order
    std::size_t stackNeeded = 1;
};

// statements must stay in place while the model is used.
Model buildModel(const std::vector<Statement>& statements, const std::vector<std::string>& freeNames);

// Values of one evaluation, reused from one evaluation to the next.
struct Workspace {
    std::vector<double> values;
    std::vector<std::uint8_t> present;
    std::vector<double> stack;
    // Assignment right sides run by loadPoint and constraints judged by
    // loadedViolation: the unit in which the benchmark measures cost.
    std::uint64_t statementEvaluations = 0;
};

Workspace makeWorkspace(const Model& model);

// Sets the free variables to point, forgets every target and runs the
// assignment passes (at most 10, until one changes nothing).
void loadPoint(const Model& model, Workspace& ws, const double* point);

struct SideValues {
    bool ok;  // both sides evaluated and neither is not-a-number
    double lhs;
    double rhs;
};

SideValues evaluateSides(const CompiledConstraint& constraint, Workspace& ws);

inline constexpr double kEvaluationFailureViolation = 1e6;

double constraintViolation(const CompiledConstraint& constraint, Workspace& ws);

// The exact test used when no variable is free.
bool passesExactTest(const CompiledConstraint& constraint, Workspace& ws);

// Sum of squared violations at the values loaded in ws.
double loadedViolation(const Model& model, Workspace& ws);

double totalViolation(const Model& model, Workspace& ws, const double* point);

// Evaluates the fitness of points and counts the evaluations.
struct FitnessFunction {
    const Model& model;
    const JsConfigInput& settings;
    std::vector<double> midpoints;
    Workspace ws;
    std::uint64_t evaluations = 0;

    FitnessFunction(const Model& model, const JsConfigInput& settings, const std::vector<Bounds>& bounds);
    double operator()(const double* point);
    double violation(const double* point) { return totalViolation(model, ws, point); }
};

// A value to k decimal places, halves away from zero.
double roundTo(double value, int places);

}  // namespace solver
