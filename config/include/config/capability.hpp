#pragma once
// What pages of the window "main" may call, with the scopes handed to handlers.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/permission_catalogue.hpp"

namespace config {

enum class ExecutionContext { local, remote };

struct AllowedCommand {
    std::vector<std::string> windows;   // glob patterns over window labels
    std::vector<std::string> webviews;  // glob patterns over web-view labels
    ExecutionContext context = ExecutionContext::local;
    std::optional<uint64_t> scope_id;
};

struct CommandScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

struct ResolvedCapability {
    std::map<std::string, std::vector<AllowedCommand>> allowed;  // "plugin:set|command"
    std::vector<std::string> denied;
    std::map<uint64_t, CommandScope> command_scopes;
    std::map<std::string, CommandScope> global_scopes;  // keyed by command-set name
};

// The capability of the window "main", composed from the catalogue: the default
// sets of core, deep-link, opener and store, four window permissions, and the
// file-system listing and size commands limited to the application-data folder.
ResolvedCapability resolve_main_capability(const PermissionCatalogue& catalogue);

}  // namespace config
