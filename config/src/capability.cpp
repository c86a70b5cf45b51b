/*
 * Expands a fixed list of permission names into the commands the window "main" may call.
 * PermissionResolver follows default sets and named sets down to single permissions, and
 * resolve_main_capability turns each of these into allowed commands, denied commands and scope
 * values. Scopes take one of two paths: with a permission that allows commands they get a numbered
 * entry tied to those commands, otherwise they apply to the whole command set. Unknown names throw
 * std::logic_error.
 */
#include "config/capability.hpp"

#include <stdexcept>
#include <utility>

namespace config {
namespace {

// A permission granted with scope values of its own for the commands it allows.
struct ScopedGrant {
    std::string permission;
    std::vector<nlohmann::json> allow;
};

// Expanded in this order. Each name needs its manifest prefix, since there is no referring
// manifest at this level.
const std::vector<std::string> main_window_permissions = {
    "core:default",
    "deep-link:default",
    "opener:default",
    "store:default",
    "core:window:allow-minimize",
    "core:window:allow-toggle-maximize",
    "core:window:allow-close",
    "core:window:allow-start-dragging",
};

std::vector<ScopedGrant> main_window_scoped_grants() {
    return {
        {"fs:allow-read-dir",
         {{{"path", "$APPDATA"}}, {{"path", "$APPDATA/*"}}, {{"path", "$APPDATA/**"}}}},
        {"fs:allow-size", {{{"path", "$APPDATA"}}, {{"path", "$APPDATA/*"}}}},
    };
}

// permission points into the catalogue, so the catalogue must outlive this value and stay
// unchanged while it is in use.
struct ResolvedPermission {
    std::string manifest;
    const Permission* permission;
};

// Keeps a reference to the catalogue, so it must not be built from a temporary that ends before
// resolve is called.
class PermissionResolver {
public:
    explicit PermissionResolver(const PermissionCatalogue& catalogue) : catalogue_(catalogue) {}

    // "core:window:allow-close" names a permission or set of the manifest
    // "core:window"; a name without a prefix is one of the referring manifest.
    std::vector<ResolvedPermission> resolve(const std::string& reference) const {
        std::vector<ResolvedPermission> out;
        resolve_into(reference, {}, out);
        return out;
    }

private:
    // Appends permissions depth first, in the order the sets list them; one reached twice appears
    // twice. Recursion ends only at a permission, so sets must not refer back to themselves.
    void resolve_into(const std::string& reference, const std::string& referring_manifest,
                      std::vector<ResolvedPermission>& out) const {
        std::string manifest_key = referring_manifest;
        std::string identifier = reference;
        // Splits at the last colon because manifest names contain colons themselves:
        // "core:window:allow-close" gives "core:window" and "allow-close".
        if (const auto colon = reference.rfind(':'); colon != std::string::npos) {
            manifest_key = reference.substr(0, colon);
            identifier = reference.substr(colon + 1);
        }
        const auto manifest = catalogue_.find(manifest_key);
        if (manifest == catalogue_.end())
            throw std::logic_error("unknown command set in permission " + reference);

        const PermissionManifest& m = manifest->second;
        // The default set is tried first, then named sets, then permissions, so a set hides a
        // permission of the same name. "core:default" leads to "core:path:default", whose member
        // "allow-join" has no prefix and is looked up in "core:path".
        if (identifier == m.default_set.identifier) {
            for (const auto& member : m.default_set.permissions)
                resolve_into(member, manifest_key, out);
        } else if (const auto set = m.permission_sets.find(identifier);
                   set != m.permission_sets.end()) {
            for (const auto& member : set->second.permissions)
                resolve_into(member, manifest_key, out);
        } else if (const auto permission = m.permissions.find(identifier);
                   permission != m.permissions.end()) {
            out.push_back({manifest_key, &permission->second});
        } else {
            throw std::logic_error("unknown permission " + reference);
        }
    }

    const PermissionCatalogue& catalogue_;
};

// The manifest "core:window" serves the command set "window".
std::string command_set_of(const std::string& manifest) {
    constexpr std::string_view core_prefix = "core:";
    return manifest.starts_with(core_prefix) ? manifest.substr(core_prefix.size()) : manifest;
}

// "window" and "close" give "plugin:window|close", the key form used for allowed and denied
// commands alike.
std::string command_key(const std::string& set, const std::string& command) {
    return "plugin:" + set + "|" + command;
}

// The label has to match the one main_window() sets. The list of web-view patterns stays empty.
AllowedCommand main_window_grant(std::optional<uint64_t> scope_id) {
    return {{"main"}, {}, ExecutionContext::local, scope_id};
}

// Drops a grant equal in every field, as when two sets contain the same unscoped permission.
// Scoped permissions each bring a new id, so their grants are kept side by side.
void grant(ResolvedCapability& capability, const std::string& key, AllowedCommand allowed) {
    auto& grants = capability.allowed[key];
    for (const auto& existing : grants)
        if (existing.windows == allowed.windows && existing.webviews == allowed.webviews &&
            existing.context == allowed.context && existing.scope_id == allowed.scope_id)
            return;
    grants.push_back(std::move(allowed));
}

void merge_into(CommandScope& into, const CommandScope& from) {
    into.allow.insert(into.allow.end(), from.allow.begin(), from.allow.end());
    into.deny.insert(into.deny.end(), from.deny.begin(), from.deny.end());
}

CommandScope scope_of(const Permission& permission) {
    return {permission.scope_allow.value_or(std::vector<nlohmann::json>{}),
            permission.scope_deny.value_or(std::vector<nlohmann::json>{})};
}

}  // namespace

ResolvedCapability resolve_main_capability(const PermissionCatalogue& catalogue) {
    ResolvedCapability capability;
    const PermissionResolver resolver(catalogue);
    // Ids count permissions that have both commands and scope values. With the present lists,
    // fs:allow-read-dir gets 1 and fs:allow-size gets 2.
    uint64_t next_scope_id = 1;

    auto add = [&](const ResolvedPermission& resolved, std::optional<CommandScope> extra_scope) {
        const Permission& permission = *resolved.permission;
        const std::string set = command_set_of(resolved.manifest);

        // A copy, so adding the extra values does not change the catalogue.
        CommandScope own = scope_of(permission);
        if (extra_scope) merge_into(own, *extra_scope);
        // Must be worked out before own is moved into the scope table.
        const bool scoped = !own.allow.empty() || !own.deny.empty();

        // Scope values of a permission that allows no command bind the whole set.
        if (permission.commands_allow.empty()) {
            // Reached by opener's allow-default-urls: its four URL patterns end up under "opener"
            // and thus apply beside the separately granted open_url.
            if (scoped) merge_into(capability.global_scopes[set], own);
        } else {
            std::optional<uint64_t> scope_id;
            if (scoped) {
                scope_id = next_scope_id++;
                capability.command_scopes[*scope_id] = std::move(own);
            }
            // All commands of one permission share its single scope id.
            for (const auto& command : permission.commands_allow)
                grant(capability, command_key(set, command), main_window_grant(scope_id));
        }
        for (const auto& command : permission.commands_deny)
            capability.denied.push_back(command_key(set, command));
    };

    for (const auto& reference : main_window_permissions)
        for (const auto& resolved : resolver.resolve(reference)) add(resolved, std::nullopt);
    for (const auto& scoped : main_window_scoped_grants())
        for (const auto& resolved : resolver.resolve(scoped.permission))
            add(resolved, CommandScope{scoped.allow, {}});
    return capability;
}

}  // namespace config
