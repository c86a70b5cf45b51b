/*
 * Decides whether a page may run a command, and holds the key, address and label tests that the
 * decision rests on. A denied key, a key without grants or a page outside the app's origin ends
 * the check early; after that the first local grant whose patterns fit the caller supplies the
 * scopes. An empty result means refusal, while an Admission with null scopes still admits the
 * call.
 */
#include "platform/access_check.hpp"

#include <fnmatch.h>

#include <algorithm>

namespace platform {

std::optional<CommandKey> parse_command_key(std::string_view key) {
    constexpr std::string_view prefix = "plugin:";
    if (!key.starts_with(prefix)) return std::nullopt;
    key.remove_prefix(prefix.size());
    const auto bar = key.find('|');
    // Both parts must be non-empty, so "plugin:|set" and "plugin:store|" are refused. Only the
    // first bar splits: "plugin:a|b|c" gives set "a" and command "b|c".
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == key.size()) return std::nullopt;
    return CommandKey{std::string(key.substr(0, bar)), std::string(key.substr(bar + 1))};
}

bool is_local_page(std::string_view url) {
    if (!url.starts_with(local_origin)) return false;
    const auto rest = url.substr(local_origin.size());
    // "app://localhost.example/" or "app://localhost:81/" are other origins.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

// Apart from the literal "/", the result points into the characters behind url and is valid only
// as long as they are.
std::optional<std::string_view> local_page_path(std::string_view url) {
    if (!is_local_page(url)) return std::nullopt;
    auto path = url.substr(local_origin.size());
    path = path.substr(0, path.find_first_of("?#"));
    return path.empty() ? std::string_view("/") : path;
}

bool label_matches(const std::string& pattern, const std::string& label) {
    return fnmatch(pattern.c_str(), label.c_str(), 0) == 0;
}

std::optional<Admission> check_access(const config::ResolvedCapability& capability,
                                      const std::string& key, const Caller& caller) {
    // Denial is tested before the grants, so it wins when a key is in both.
    if (std::find(capability.denied.begin(), capability.denied.end(), key) != capability.denied.end())
        return std::nullopt;
    const auto grants = capability.allowed.find(key);
    if (grants == capability.allowed.end()) return std::nullopt;
    if (!is_local_page(caller.page_url)) return std::nullopt;

    const auto matches_any = [](const std::vector<std::string>& patterns, const std::string& label) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const std::string& p) { return label_matches(p, label); });
    };
    for (const auto& grant : grants->second) {
        if (grant.context != config::ExecutionContext::local) continue;
        // Either label is enough. An empty pattern list matches nothing, so a grant with both
        // lists empty admits no caller.
        if (!matches_any(grant.windows, caller.window_label) &&
            !matches_any(grant.webviews, caller.webview_label))
            continue;
        Admission admission;
        // The scopes are pointers into capability, which must outlive the admission. An id that is
        // not in command_scopes leaves the pointer null and the call is still admitted.
        if (grant.scope_id) {
            const auto scope = capability.command_scopes.find(*grant.scope_id);
            if (scope != capability.command_scopes.end()) admission.scope = &scope->second;
        }
        if (const auto set = parse_command_key(key)) {
            const auto global = capability.global_scopes.find(set->set);
            if (global != capability.global_scopes.end()) admission.global_scope = &global->second;
        }
        return admission;
    }
    return std::nullopt;
}

std::string not_allowed_text(std::string_view key) {
    return "Command " + std::string(key) + " not allowed by ACL";
}

std::string not_found_text(std::string_view key) {
    return "Command " + std::string(key) + " not found";
}

}  // namespace platform
