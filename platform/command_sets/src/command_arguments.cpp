/*
 * Reads typed arguments out of a call's JSON. The typed readers all fetch their value through
 * argument(), so a missing one is reported the same way everywhere, and a wrong type throws
 * std::invalid_argument naming the argument.
 */
#include "command_arguments.hpp"

namespace platform {

using nlohmann::json;

// The result refers into `args` and is valid only as long as that object. The check comes first
// because operator[] on a const object must not be given an absent key.
const json& argument(const json& args, const char* name) {
    if (!args.is_object() || !args.contains(name)) {
        throw std::invalid_argument(std::string("missing argument \"") + name + "\"");
    }
    return args[name];
}

std::string string_argument(const json& args, const char* name) {
    const json& value = argument(args, name);
    if (!value.is_string()) throw std::invalid_argument(std::string("argument \"") + name + "\" must be a string");
    return value.get<std::string>();
}

uint64_t rid_argument(const json& args) {
    const json& value = argument(args, "rid");
    // The JSON parser stores non-negative integers as unsigned, so 7 passes while -1 and 7.0 are
    // refused.
    if (!value.is_number_unsigned()) throw std::invalid_argument("argument \"rid\" must be a resource id");
    return value.get<uint64_t>();
}

std::vector<std::string> paths_argument(const json& args, const char* name) {
    const json& value = argument(args, name);
    std::vector<std::string> out;
    if (value.is_array()) {
        for (const auto& item : value) {
            if (!item.is_string()) throw std::invalid_argument(std::string("argument \"") + name + "\" must list texts");
            out.push_back(item.get<std::string>());
        }
    } else if (value.is_string()) {
        // A single text becomes a list of one, so callers handle one form. An empty array gives an
        // empty list without an error.
        out.push_back(value.get<std::string>());
    } else {
        throw std::invalid_argument(std::string("argument \"") + name + "\" must list texts");
    }
    return out;
}

}  // namespace platform
