// Evaluation of expressions. An Expr is compiled once into a flat program
// whose variables are slot numbers; running it allocates nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "expression.hpp"

namespace solver {

enum class EvalStatus : std::uint8_t {
    Ok,
    UndefinedVariable,
    DivisionByZero,
    UnknownFunction,
    PromWithoutArguments,
    CadaWithoutArguments,
    MinWithoutArguments,
    MaxWithoutArguments,
    EscalonWithoutArguments,
};

enum class Function : std::uint8_t { Prom, Cada, Min, Max, Escalon, Unknown };

struct Instruction {
    enum class Code : std::uint8_t { Push, Load, Add, Sub, Mul, Div, Pow, Call } code;
    Function function = Function::Unknown;  // Call
    std::uint32_t operand = 0;              // Load: slot; Call: argument count
    double value = 0.0;                     // Push
    const std::string* name = nullptr;      // Load, Call: for error texts (points into the Expr)
};

struct Program {
    std::vector<Instruction> code;
    std::size_t stackNeeded = 0;
};

// The values a program reads: slot i holds values[i] when present[i] is set.
struct Slots {
    const double* values;
    const std::uint8_t* present;
};

struct EvalResult {
    EvalStatus status;
    double value;                          // when status is Ok
    const std::string* name;               // the variable or function named by the error
};

// slotOf maps a variable name to its slot. The Expr must outlive the program.
Program compile(const Expr& expr, const std::function<std::uint32_t(const std::string&)>& slotOf);

// stack must hold at least program.stackNeeded values.
EvalResult run(const Program& program, const Slots& slots, double* stack);

// The error's text, e.g. "Variable no definida: 'x'".
std::string errorText(const EvalResult& result);

using Environment = std::map<std::string, double>;

// Evaluates against a name-to-value map: the value or the error text.
std::variant<double, std::string> evaluateExpr(const Expr& expr, const Environment& environment);

}  // namespace solver
