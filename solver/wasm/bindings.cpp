// JavaScript face of the solver: converts the configuration value in and the
// result records out, and reports a solve failure as {error} so that the glue
// can raise it without unwinding through C++ frames.
//
// Both conversions cross into JavaScript once (EM_JS) instead of once per field:
// with embind's val every property access is a round trip, which cost more than
// solving a small script.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "solver/solver.hpp"

using emscripten::val;

namespace {

// Kind codes shared with configBytes below.
enum ConfigKindCode : std::uint8_t { Undefined, Null, Boolean, Number, String, Object, Other };

}  // namespace

// The configuration value as bytes in a malloc'd buffer: a kind byte; for
// booleans and numbers an f64, for texts a u32 length and UTF-8 bytes (u32
// and f64 at offsets aligned to their size); an object is followed by a u32
// member count and, per own enumerable key, the key as a text and the member's
// value, one level deep (a nested object, even a cyclic one, only needs its kind).
EM_JS(std::uint8_t*, configBytes, (emscripten::EM_VAL handle), {
    var kindOf = function(value) {
        switch (typeof value) {
            case "undefined": return 0;
            case "boolean": return 2;
            case "number": return 3;
            case "string": return 4;
            case "object": return value === null ? 1 : 5;
            default: return 6;
        }
    };
    var config = Emval.toValue(handle);
    var keys = kindOf(config) === 5 ? Object.keys(config) : [];
    /* Alignment padding is at most 7 bytes per field; 16 per value covers it. */
    var size = 32 + (typeof config === "string" ? lengthBytesUTF8(config) : 0);
    for (var i = 0; i < keys.length; ++i) {
        var member = config[keys[i]];
        size += 32 + lengthBytesUTF8(keys[i]) + (typeof member === "string" ? lengthBytesUTF8(member) : 0);
    }
    var start = _malloc(size);
    var at = start;
    var writeText = function(text) {
        at = (at + 3) & ~3;
        var length = stringToUTF8(text, at + 4, size);
        HEAPU32[at >> 2] = length;
        at += 4 + length;
    };
    var writeValue = function(value) {
        var kind = kindOf(value);
        HEAPU8[at++] = kind;
        if (kind === 2 || kind === 3) {
            at = (at + 7) & ~7;
            HEAPF64[at >> 3] = Number(value);
            at += 8;
        } else if (kind === 4) {
            writeText(value);
        }
    };
    writeValue(config);
    if (kindOf(config) === 5) {
        at = (at + 3) & ~3;
        HEAPU32[at >> 2] = keys.length;
        at += 4;
        for (var j = 0; j < keys.length; ++j) {
            writeText(keys[j]);
            writeValue(config[keys[j]]);
        }
    }
    return start;
});

// Builds {result} from the flat form made by resultToJs.
EM_JS(emscripten::EM_VAL, resultReply, (const double* numbers, const std::uint32_t* texts, std::uint32_t planCount,
                            std::uint32_t violationCount, std::uint32_t libertadCount), {
    var n = numbers >> 3;
    var t = texts >> 2;
    var text = function(i) {
        var pointer = HEAPU32[t + 2 * i];
        if (!pointer) return undefined;
        var end = pointer + HEAPU32[t + 2 * i + 1];
        /* Short ASCII texts (names, ids) are cheaper to build than to decode. */
        if (end - pointer <= 32) {
            var ascii = "";
            for (var at = pointer; at < end && HEAPU8[at] < 128; ++at) ascii += String.fromCharCode(HEAPU8[at]);
            if (at === end) return ascii;
        }
        return UTF8Decoder.decode(HEAPU8.subarray(pointer, end));
    };
    var plan = {};
    for (var i = 0; i < planCount; ++i) {
        var name = text(1 + i);
        var value = HEAPF64[n + 6 + i];
        /* Assigning "__proto__" would set the prototype; it is a valid variable name. */
        if (name === "__proto__") {
            Object.defineProperty(plan, name, { value: value, writable: true, enumerable: true, configurable: true });
        } else {
            plan[name] = value;
        }
    }
    var violations = [];
    for (var v = 0; v < violationCount; ++v) violations.push(text(1 + planCount + v));
    var libertad = [];
    for (var l = 0; l < libertadCount; ++l) {
        var textAt = 1 + planCount + violationCount + 2 * l;
        var numberAt = n + 6 + planCount + 2 * l;
        libertad.push({ label: text(textAt), raw: text(textAt + 1), slack: HEAPF64[numberAt], penalty: HEAPF64[numberAt + 1] });
    }
    return Emval.toHandle({ result: {
        feasible: HEAPF64[n] !== 0,
        plan: plan,
        penalty: HEAPF64[n + 1],
        strategy: text(0),
        probability: HEAPF64[n + 2],
        effectiveness: HEAPF64[n + 3],
        montecarlo_samples: HEAPF64[n + 4],
        constraint_violations: violations,
        libertad: libertad,
        elapsed_ms: HEAPF64[n + 5]
    } });
});

namespace {

class ConfigReader {
public:
    explicit ConfigReader(const std::uint8_t* bytes) : at_(bytes) {}

    solver::ConfigValue read() {
        solver::ConfigValue value = readValue();
        if (value.kind == solver::ConfigValue::Kind::Object) {
            const std::uint32_t count = readU32();
            for (std::uint32_t i = 0; i < count; ++i) {
                std::string key = readText();
                value.members.insert_or_assign(std::move(key), readValue());
            }
        }
        return value;
    }

private:
    solver::ConfigValue readValue() {
        switch (*at_++) {
            case Null: return solver::ConfigValue::null();
            case Boolean: return solver::ConfigValue::fromBool(readF64() != 0);
            case Number: return solver::ConfigValue::fromNumber(readF64());
            case String: return solver::ConfigValue::fromString(readText());
            case Object: return solver::ConfigValue::object();
            case Other: return solver::ConfigValue::other();
            default: return solver::ConfigValue::undefined();
        }
    }

    void align(std::size_t size) {
        at_ += (size - reinterpret_cast<std::uintptr_t>(at_) % size) % size;
    }

    std::uint32_t readU32() {
        align(sizeof(std::uint32_t));
        std::uint32_t value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }

    double readF64() {
        align(sizeof(double));
        double value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }

    std::string readText() {
        const std::uint32_t size = readU32();
        std::string text(reinterpret_cast<const char*>(at_), size);
        at_ += size;
        return text;
    }

    const std::uint8_t* at_;
};

solver::ConfigValue configFromJs(const val& config) {
    std::uint8_t* bytes = configBytes(config.as_handle());
    solver::ConfigValue value = ConfigReader(bytes).read();
    std::free(bytes);
    return value;
}

val resultToJs(const solver::JsSolverResult& result) {
    std::vector<double> numbers{result.feasible ? 1.0 : 0.0,
                                result.penalty,
                                result.probability,
                                result.effectiveness,
                                static_cast<double>(result.montecarlo_samples),
                                static_cast<double>(result.elapsed_ms)};
    std::vector<std::uint32_t> texts;
    const auto addText = [&texts](const std::string* text) {
        texts.push_back(text ? reinterpret_cast<std::uintptr_t>(text->data()) : 0);
        texts.push_back(text ? text->size() : 0);
    };
    addText(&result.strategy);
    for (const auto& [name, value] : result.plan) {
        addText(&name);
        numbers.push_back(value);
    }
    for (const std::string& violation : result.constraint_violations) addText(&violation);
    for (const solver::LibertadEntry& entry : result.libertad) {
        addText(entry.label ? &*entry.label : nullptr);
        addText(&entry.raw);
        numbers.push_back(entry.slack);
        numbers.push_back(entry.penalty);
    }
    return val::take_ownership(resultReply(numbers.data(), texts.data(), result.plan.size(),
                                           result.constraint_violations.size(), result.libertad.size()));
}

val solveForJs(const std::string& script, const val& config) {
    const solver::SolveOutcome outcome = solver::solve(script, configFromJs(config));
    if (const auto* failure = std::get_if<solver::SolveError>(&outcome)) {
        val reply = val::object();
        reply.set("error", failure->message);
        return reply;
    }
    return resultToJs(std::get<solver::JsSolverResult>(outcome));
}

val validateForJs(const std::string& script, const val& config) {
    const solver::JsValidationResult validation = solver::validate(script, configFromJs(config));
    val errors = val::array();
    for (const std::string& error : validation.errors) errors.call<void>("push", error);
    val out = val::object();
    out.set("valid", validation.valid);
    out.set("errors", errors);
    return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(solver) {
    emscripten::function("solve", &solveForJs);
    emscripten::function("validate", &validateForJs);
}
