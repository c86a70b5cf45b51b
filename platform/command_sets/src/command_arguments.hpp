#pragma once
// Shared by the data-bearing command sets: reading a call's arguments, and
// handlers whose failures, thrown as exceptions, reach the page as their text.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/plugin.hpp"

namespace platform {

template <typename Body>
CommandHandler answering(Body body) {
    return [body = std::move(body)](CommandCall& call, Responder responder) {
        nlohmann::json result;
        try {
            result = body(call);
        } catch (const std::exception& e) {
            responder.reject(e.what());
            return;
        }
        responder.resolve(std::move(result));
    };
}

// The argument `name`; throws when it is missing.
const nlohmann::json& argument(const nlohmann::json& args, const char* name);
std::string string_argument(const nlohmann::json& args, const char* name);
// A store's resource id, argument "rid".
uint64_t rid_argument(const nlohmann::json& args);
// A text or a list of texts.
std::vector<std::string> paths_argument(const nlohmann::json& args, const char* name);

}  // namespace platform
