/*
 * Turns script text into compiled statements and measures how far a point, one value per free
 * variable, is from satisfying them. The usual order is to parse, find the free names, build the
 * model, make a workspace, then load a point and judge the constraints. Free names, bounds,
 * midpoints and the first slots share one index order, so entry i means the same variable
 * throughout. Each load overwrites the workspace, so a judgement refers to the point loaded last.
 */
#include "model.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "lines.hpp"

namespace solver {

// A line that cannot be parsed does not stop the rest; it is copied with its number so that
// validateScript can report it.
ParsedScript parseScript(std::string_view script) {
    ParsedScript parsed;
    for (const ScriptLine& line : readLines(script)) {
        if (auto statement = parseScriptLine(line.text)) {
            parsed.statements.push_back(std::move(*statement));
        } else {
            parsed.unparseable.push_back({line.number, std::string(line.text)});
        }
    }
    return parsed;
}

// Collects used names and assigned names separately and keeps the difference, so the order of
// statements does not matter. With y = x + 1 and y >= z, the used names are x, y and z, the target
// is y, and the result is x, z. A name that appears only in a domain line is not included.
std::vector<std::string> freeVariables(const std::vector<Statement>& statements) {
    std::set<std::string> used;
    std::set<std::string> targets;
    for (const Statement& statement : statements) {
        if (const auto* assignment = std::get_if<Assignment>(&statement)) {
            collectVariables(assignment->expr, used);
            targets.insert(assignment->name);
        } else if (const auto* constraint = std::get_if<Constraint>(&statement)) {
            collectVariables(constraint->lhs, used);
            collectVariables(constraint->rhs, used);
        }
    }
    std::vector<std::string> names;
    for (const std::string& name : used) {
        if (!targets.count(name)) names.push_back(name);  // std::string orders byte-wise
    }
    return names;
}

namespace {

std::map<std::string, Bounds, std::less<>> domainMap(const std::vector<Statement>& statements) {
    std::map<std::string, Bounds, std::less<>> domains;
    for (const Statement& statement : statements) {
        if (const auto* domain = std::get_if<Domain>(&statement)) {
            // Plain assignment into the map lets a later domain line replace an earlier one for
            // the same name.
            for (const std::string& name : domain->names) domains[name] = {domain->lo, domain->hi};
        }
    }
    return domains;
}

}  // namespace

// The result follows the order of freeNames, which buildModel also uses for slots, so bounds[i]
// belongs to slot i.
std::vector<Bounds> variableBounds(const std::vector<Statement>& statements,
                                   const std::vector<std::string>& freeNames, const JsConfigInput& settings) {
    const auto domains = domainMap(statements);
    std::vector<Bounds> bounds;
    for (const std::string& name : freeNames) {
        const auto it = domains.find(name);
        bounds.push_back(it != domains.end() ? it->second
                                             : Bounds{settings.default_domain_lo, settings.default_domain_hi});
    }
    return bounds;
}

std::vector<std::string> validateScript(const ParsedScript& parsed, const JsConfigInput& settings) {
    std::vector<std::string> messages;
    for (const UnparseableLine& line : parsed.unparseable) {
        messages.push_back("Línea " + std::to_string(line.number) + ": no se pudo interpretar — '" + line.text + "'");
    }
    // A script with no statements and no unparseable lines yields no messages, not even the one
    // about missing constraints.
    if (parsed.statements.empty() && parsed.unparseable.empty()) return messages;
    // A default domain of 0 to 0 counts as not configured, so each free variable then needs a
    // domain line of its own.
    if (settings.default_domain_lo == 0.0 && settings.default_domain_hi == 0.0) {
        const auto domains = domainMap(parsed.statements);
        for (const std::string& name : freeVariables(parsed.statements)) {
            if (!domains.count(name)) {
                messages.push_back("Variable '" + name +
                                   "' no tiene dominio definido y no hay default_domain configurado");
            }
        }
    }
    const bool hasConstraint = std::any_of(parsed.statements.begin(), parsed.statements.end(),
                                           [](const Statement& s) { return std::holds_alternative<Constraint>(s); });
    if (!hasConstraint) messages.push_back("El script debe tener al menos una restricción (>=, <=, >, <, ==)");
    return messages;
}

// The free names claim slots 0 to freeCount - 1 before anything is compiled, since loadPoint
// copies a point straight into that range. The compiled constraints and instructions keep pointers
// into statements.
Model buildModel(const std::vector<Statement>& statements, const std::vector<std::string>& freeNames) {
    Model model;
    model.slotNames = freeNames;
    model.freeCount = freeNames.size();
    std::map<std::string, std::uint32_t, std::less<>> slots;
    for (std::size_t i = 0; i < freeNames.size(); ++i) slots[freeNames[i]] = static_cast<std::uint32_t>(i);
    const auto slotOf = [&](const std::string& name) {
        // The current size of slotNames is the next unused slot, so the map and the name list must
        // grow together. A target that is read before its assignment gets its slot here, and the
        // assignment later finds the same one.
        const auto [it, inserted] = slots.try_emplace(name, static_cast<std::uint32_t>(model.slotNames.size()));
        if (inserted) model.slotNames.push_back(name);
        return it->second;
    };
    for (const Statement& statement : statements) {
        if (const auto* assignment = std::get_if<Assignment>(&statement)) {
            const std::uint32_t slot = slotOf(assignment->name);
            model.assignments.push_back({slot, compile(assignment->expr, slotOf)});
            // The model keeps the largest need of any program, so a single stack can be shared by
            // them all.
            model.stackNeeded = std::max(model.stackNeeded, model.assignments.back().program.stackNeeded);
        } else if (const auto* constraint = std::get_if<Constraint>(&statement)) {
            model.constraints.push_back(
                {constraint->op, compile(constraint->lhs, slotOf), compile(constraint->rhs, slotOf), constraint});
            model.stackNeeded = std::max({model.stackNeeded, model.constraints.back().lhs.stackNeeded,
                                          model.constraints.back().rhs.stackNeeded});
        }
    }
    return model;
}

Workspace makeWorkspace(const Model& model) {
    return {std::vector<double>(model.slotNames.size(), 0.0), std::vector<std::uint8_t>(model.slotNames.size(), 0),
            std::vector<double>(model.stackNeeded, 0.0)};
}

// Repeats the assignments so that they may depend on later ones. With a = b + 1, b = x and x = 2,
// the first pass fails on a and sets b to 2, the second sets a to 3, and the third changes nothing
// and ends the loop.
void loadPoint(const Model& model, Workspace& ws, const double* point) {
    std::copy(point, point + model.freeCount, ws.values.begin());
    std::fill(ws.present.begin(), ws.present.begin() + static_cast<std::ptrdiff_t>(model.freeCount), 1);
    // Without this, a target could be read with its value from the previous point before being
    // computed for this one.
    std::fill(ws.present.begin() + static_cast<std::ptrdiff_t>(model.freeCount), ws.present.end(), 0);
    const Slots slots{ws.values.data(), ws.present.data()};
    for (int pass = 0; pass < 10; ++pass) {
        bool changed = false;
        ws.statementEvaluations += model.assignments.size();
        for (const auto& assignment : model.assignments) {
            const EvalResult result = run(assignment.program, slots, ws.stack.data());
            // The target keeps its present state, and a later pass may succeed once its inputs
            // exist. If it never does, constraints that read it fail to evaluate.
            if (result.status != EvalStatus::Ok) continue;
            // Not-a-number never equals the stored value, so it always counts as a change.
            if (!ws.present[assignment.slot] || ws.values[assignment.slot] != result.value) {
                ws.values[assignment.slot] = result.value;
                ws.present[assignment.slot] = 1;
                changed = true;
            }
        }
        if (!changed) break;
    }
}

// Both sides use the same stack; this works because run returns the left value by copy before the
// right side overwrites it.
SideValues evaluateSides(const CompiledConstraint& constraint, Workspace& ws) {
    const Slots slots{ws.values.data(), ws.present.data()};
    const EvalResult lhs = run(constraint.lhs, slots, ws.stack.data());
    if (lhs.status != EvalStatus::Ok) return {false, 0.0, 0.0};
    const EvalResult rhs = run(constraint.rhs, slots, ws.stack.data());
    if (rhs.status != EvalStatus::Ok) return {false, 0.0, 0.0};
    return {!std::isnan(lhs.value) && !std::isnan(rhs.value), lhs.value, rhs.value};
}

namespace {

// The sides are never not-a-number themselves here, but two equal infinities subtract to it; that
// case counts as no violation.
double positivePart(double d) { return std::isnan(d) ? 0.0 : std::max(d, 0.0); }

}  // namespace

// Returns 0 when an inequality holds and otherwise the distance by which it is missed. A side that
// cannot be evaluated costs the fixed failure value instead. Assumes loadPoint has filled ws.
double constraintViolation(const CompiledConstraint& constraint, Workspace& ws) {
    const SideValues sides = evaluateSides(constraint, ws);
    if (!sides.ok) return kEvaluationFailureViolation;
    switch (constraint.op) {
        case CompareOp::Ge: return positivePart(sides.rhs - sides.lhs);
        case CompareOp::Le: return positivePart(sides.lhs - sides.rhs);
        // The margin makes equality a small violation for strict comparisons: 5 > 5 gives 1e-9,
        // while 5 >= 5 gives 0.
        case CompareOp::Gt: return positivePart(sides.rhs - sides.lhs + 1e-9);
        case CompareOp::Lt: return positivePart(sides.lhs - sides.rhs + 1e-9);
        case CompareOp::Eq: return std::fabs(sides.lhs - sides.rhs);
    }
    return 0.0;
}

// Unlike constraintViolation, this gives a yes or no. Strict comparisons get no tolerance here,
// while the others allow for rounding: 0.1 + 0.2 == 0.3 passes although the two doubles differ
// slightly.
bool passesExactTest(const CompiledConstraint& constraint, Workspace& ws) {
    const SideValues sides = evaluateSides(constraint, ws);
    if (!sides.ok) return false;
    switch (constraint.op) {
        case CompareOp::Ge: return sides.lhs >= sides.rhs - 1e-12;
        case CompareOp::Le: return sides.lhs <= sides.rhs + 1e-12;
        case CompareOp::Gt: return sides.lhs > sides.rhs;
        case CompareOp::Lt: return sides.lhs < sides.rhs;
        case CompareOp::Eq: return std::fabs(sides.lhs - sides.rhs) < 1e-9;
    }
    return false;
}

double loadedViolation(const Model& model, Workspace& ws) {
    ws.statementEvaluations += model.constraints.size();
    double total = 0.0;
    for (const CompiledConstraint& constraint : model.constraints) {
        const double v = constraintViolation(constraint, ws);
        // Squaring weights large misses more: violations of 3 and 4 total 25, and one failed
        // evaluation alone adds 1e12.
        total += v * v;
    }
    return total;
}

double totalViolation(const Model& model, Workspace& ws, const double* point) {
    loadPoint(model, ws, point);
    return loadedViolation(model, ws);
}

// The model and settings are held by reference and must outlive this object. bounds needs an entry
// for each free variable, in slot order, because the midpoint strategy indexes midpoints by slot.
FitnessFunction::FitnessFunction(const Model& m, const JsConfigInput& s, const std::vector<Bounds>& bounds)
    : model(m), settings(s), ws(makeWorkspace(m)) {
    for (const Bounds& b : bounds) midpoints.push_back((b.lo + b.hi) * 0.5);
}

// Lower results are better: the weighted violation is added to an objective that depends on the
// strategy. Each call overwrites ws, so one object must not be shared by concurrent callers.
double FitnessFunction::operator()(const double* x) {
    ++evaluations;
    const std::size_t n = model.freeCount;
    double objective = 0.0;
    switch (settings.strategy) {
        case Strategy::MinimoEsfuerzo:
            for (std::size_t j = 0; j < n; ++j) objective += x[j];
            break;
        case Strategy::MaximoSeguridad:
            for (std::size_t j = 0; j < n; ++j) objective += x[j];
            // The sign is flipped so that a larger sum gives a lower fitness.
            objective = -objective;
            break;
        case Strategy::PuntoMedio:
            for (std::size_t j = 0; j < n; ++j) objective += (x[j] - midpoints[j]) * (x[j] - midpoints[j]);
            break;
        case Strategy::MinimoVarianza: {
            double sum = 0.0;
            for (std::size_t j = 0; j < n; ++j) sum += x[j];
            // With no free variables this is 0 / 0, but the loop that would use the mean does not
            // run and the objective stays 0. The sum of squares is not divided by n: values 1 and
            // 3 have mean 2 and give 2.
            const double mean = sum / static_cast<double>(n);
            for (std::size_t j = 0; j < n; ++j) objective += (x[j] - mean) * (x[j] - mean);
            break;
        }
    }
    return settings.penalty_weight * totalViolation(model, ws, x) + objective;
}

// Scales, rounds and scales back: 1.25 to one place becomes 12.5, then 13, then 1.3. A negative
// places leaves the scale at 1 and rounds to a whole number.
double roundTo(double value, int places) {
    double scale = 1.0;
    for (int i = 0; i < places; ++i) scale *= 10.0;  // exact up to 10^22
    const double scaled = value * scale;
    // Beyond the double range the digits cannot change; keep the value itself.
    if (!std::isfinite(scaled)) return value;
    return std::round(scaled) / scale;
}

}  // namespace solver
