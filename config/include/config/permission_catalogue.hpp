/*
 * Models permissions as named lists of commands and scope values, grouped by default sets and
 * named sets that refer to their members by name, so a name is checked only when a capability is
 * resolved.
 */
#pragma once
// The permission vocabulary published by the shell's command sets.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace config {

struct Permission {
    std::string identifier;
    std::vector<std::string> commands_allow;
    std::vector<std::string> commands_deny;
    // Absent and empty mean the same to the capability resolver: no scope values.
    std::optional<std::vector<nlohmann::json>> scope_allow;
    std::optional<std::vector<nlohmann::json>> scope_deny;
};

struct PermissionSet {
    std::string identifier;
    std::vector<std::string> permissions;
};

struct DefaultPermissionSet {
    std::string identifier = "default";
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    DefaultPermissionSet default_set;
    std::map<std::string, Permission> permissions;
    std::map<std::string, PermissionSet> permission_sets;
};

// Keyed by command-set name: "core", "core:app", ..., "store".
using PermissionCatalogue = std::map<std::string, PermissionManifest>;

// Returns a fresh catalogue by value on each call.
PermissionCatalogue build_permission_catalogue();

}  // namespace config
