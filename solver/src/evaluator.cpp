/*
 * Turns a post-order expression tree into stack-machine instructions and runs them against
 * numbered variable slots. The compile step tracks stack depth as it emits code, and run relies on
 * that figure because it does no bounds checks of its own. Failures travel as a status plus a
 * pointer to a name inside the Expr, and a message is built from them only on request. For one-off
 * use, evaluateExpr chains all of this over a name-to-value map.
 */
#include "evaluator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ieee_pow.hpp"

namespace solver {
namespace {

// An unrecognised name still compiles; it becomes an error only when run reaches the call, so a
// failure inside its arguments is reported first.
Function functionNamed(const std::string& name) {
    if (name == "prom") return Function::Prom;
    if (name == "cada") return Function::Cada;
    if (name == "min") return Function::Min;
    if (name == "max") return Function::Max;
    if (name == "escalon") return Function::Escalon;
    return Function::Unknown;
}

EvalResult failure(EvalStatus status, const std::string* name) { return {status, 0.0, name}; }

// args points at the first of in.operand consecutive stack values, in source order. On failure out
// is left untouched and the returned name points into the Expr.
EvalResult call(const Instruction& in, const double* args, double& out) {
    const std::uint32_t count = in.operand;
    switch (in.function) {
        case Function::Prom: {
            if (count == 0) return failure(EvalStatus::PromWithoutArguments, in.name);
            double sum = 0.0;
            // A not-a-number argument makes the whole mean not-a-number, whereas min and max skip
            // such arguments.
            for (std::uint32_t i = 0; i < count; ++i) sum += args[i];
            out = sum / static_cast<double>(count);
            break;
        }
        case Function::Cada:
        case Function::Min: {
            if (count == 0) {
                return failure(in.function == Function::Cada ? EvalStatus::CadaWithoutArguments
                                                             : EvalStatus::MinWithoutArguments,
                               in.name);
            }
            // Starting at infinity lets the first ordinary argument win. If all the arguments are
            // not-a-number, the result stays infinity: min(NaN, 4, 2) gives 2, min(NaN) gives
            // infinity.
            double least = std::numeric_limits<double>::infinity();
            for (std::uint32_t i = 0; i < count; ++i) {
                if (!std::isnan(args[i]) && args[i] < least) least = args[i];
            }
            out = least;
            break;
        }
        case Function::Max: {
            if (count == 0) return failure(EvalStatus::MaxWithoutArguments, in.name);
            // Mirrors the minimum: with nothing but not-a-number arguments the result is minus
            // infinity.
            double most = -std::numeric_limits<double>::infinity();
            for (std::uint32_t i = 0; i < count; ++i) {
                if (!std::isnan(args[i]) && args[i] > most) most = args[i];
            }
            out = most;
            break;
        }
        case Function::Escalon:
            if (count == 0) return failure(EvalStatus::EscalonWithoutArguments, in.name);
            // Only the first argument counts; further ones have been evaluated but are ignored.
            // Zero maps to 1, and not-a-number fails the comparison and maps to 0.
            out = args[0] >= 0.0 ? 1.0 : 0.0;
            break;
        case Function::Unknown:
            return failure(EvalStatus::UnknownFunction, in.name);
    }
    return {EvalStatus::Ok, out, nullptr};
}

}  // namespace

// Simulates the stack height while emitting, so that stackNeeded is the peak run will reach. For a
// + 2 * b the depth goes 1, 2, 3 for the pushes, then 2 after Mul and 1 after Add, giving
// stackNeeded 3.
Program compile(const Expr& expr, const std::function<std::uint32_t(const std::string&)>& slotOf) {
    Program program;
    std::size_t depth = 0;
    // Nodes are stored in post-order, which is the order a stack machine runs them.
    for (const ExprNode& node : expr.nodes) {
        Instruction in{Instruction::Code::Push};
        switch (node.kind) {
            case ExprKind::Literal:
                in.value = node.value;
                ++depth;
                break;
            case ExprKind::Variable:
                in.code = Instruction::Code::Load;
                in.operand = slotOf(node.name);
                // Points at the node's own string, so moving or destroying the Expr's nodes would
                // leave the instruction with a dangling name.
                in.name = &node.name;
                ++depth;
                break;
            // The inner value is already on the stack and grouping is settled by node order, so no
            // instruction is emitted.
            case ExprKind::Parens:
                continue;
            case ExprKind::Operation:
                switch (node.op) {
                    case BinaryOp::Add: in.code = Instruction::Code::Add; break;
                    case BinaryOp::Sub: in.code = Instruction::Code::Sub; break;
                    case BinaryOp::Mul: in.code = Instruction::Code::Mul; break;
                    case BinaryOp::Div: in.code = Instruction::Code::Div; break;
                    case BinaryOp::Pow: in.code = Instruction::Code::Pow; break;
                }
                // Two operands are popped and one result pushed, a net change of minus one.
                --depth;
                break;
            case ExprKind::Call:
                in.code = Instruction::Code::Call;
                in.function = functionNamed(node.name);
                in.operand = static_cast<std::uint32_t>(node.children.size());
                in.name = &node.name;
                // The arguments are replaced by one result: three arguments at depth 3 leave depth
                // 1. A call without arguments raises the depth by one, since run pushes its result
                // slot anew.
                depth = depth - node.children.size() + 1;
                break;
        }
        program.stackNeeded = std::max(program.stackNeeded, depth);
        program.code.push_back(in);
    }
    return program;
}

// Stops at the first failing instruction. Nothing on the stack survives between runs, so one
// buffer can serve many programs as long as it fits the largest.
EvalResult run(const Program& program, const Slots& slots, double* stack) {
    std::size_t top = 0;  // number of values on the stack
    for (const Instruction& in : program.code) {
        switch (in.code) {
            case Instruction::Code::Push:
                stack[top++] = in.value;
                break;
            case Instruction::Code::Load:
                if (!slots.present[in.operand]) return failure(EvalStatus::UndefinedVariable, in.name);
                stack[top++] = slots.values[in.operand];
                break;
            case Instruction::Code::Add: --top, stack[top - 1] = stack[top - 1] + stack[top]; break;
            // The right operand was pushed last. For 7 - 2, after the decrement stack[top - 1]
            // holds 7 and stack[top] holds 2, and the result overwrites the 7.
            case Instruction::Code::Sub: --top, stack[top - 1] = stack[top - 1] - stack[top]; break;
            case Instruction::Code::Mul: --top, stack[top - 1] = stack[top - 1] * stack[top]; break;
            case Instruction::Code::Div:
                --top;
                // Negative zero also compares equal to 0.0 and is refused; a not-a-number divisor
                // is not, and carries through to the result.
                if (stack[top] == 0.0) return failure(EvalStatus::DivisionByZero, nullptr);
                stack[top - 1] = stack[top - 1] / stack[top];
                break;
            case Instruction::Code::Pow: --top, stack[top - 1] = ieeePow(stack[top - 1], stack[top]); break;
            case Instruction::Code::Call: {
                // Dropping the arguments first makes stack + top their start. The result goes
                // through a local, then overwrites the first argument's place.
                top -= in.operand;
                double value = 0.0;
                const EvalResult result = call(in, stack + top, value);
                if (result.status != EvalStatus::Ok) return result;
                stack[top++] = value;
                break;
            }
        }
    }
    return {EvalStatus::Ok, stack[0], nullptr};
}

// Dereferences name only for the two statuses whose failures come from Load and Call instructions,
// where compile has set it. The text is a copy, so it may outlive the Expr.
std::string errorText(const EvalResult& result) {
    switch (result.status) {
        case EvalStatus::Ok: return {};
        case EvalStatus::UndefinedVariable: return "Variable no definida: '" + *result.name + "'";
        case EvalStatus::DivisionByZero: return "División por cero";
        case EvalStatus::UnknownFunction: return "Función no implementada: '" + *result.name + "'";
        case EvalStatus::PromWithoutArguments: return "prom() requiere argumentos";
        case EvalStatus::CadaWithoutArguments: return "cada() requiere argumentos";
        case EvalStatus::MinWithoutArguments: return "min() requiere argumentos";
        case EvalStatus::MaxWithoutArguments: return "max() requiere argumentos";
        case EvalStatus::EscalonWithoutArguments: return "escalon() requiere un argumento";
    }
    return {};
}

std::variant<double, std::string> evaluateExpr(const Expr& expr, const Environment& environment) {
    std::vector<std::string> names;
    // Numbers the names by first appearance, so a repeated variable shares one slot: x + y * x
    // uses slot 0 for x and slot 1 for y.
    const Program program = compile(expr, [&](const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        if (it != names.end()) return static_cast<std::uint32_t>(it - names.begin());
        names.push_back(name);
        return static_cast<std::uint32_t>(names.size() - 1);
    });
    std::vector<double> values(names.size(), 0.0);
    std::vector<std::uint8_t> present(names.size(), 0);
    // Names absent from the environment keep present at 0, and run reports them only if it gets as
    // far as loading them.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const auto it = environment.find(names[i]); it != environment.end()) {
            values[i] = it->second;
            present[i] = 1;
        }
    }
    std::vector<double> stack(std::max<std::size_t>(program.stackNeeded, 1));
    const EvalResult result = run(program, {values.data(), present.data()}, stack.data());
    if (result.status != EvalStatus::Ok) return errorText(result);
    return result.value;
}

}  // namespace solver
