#pragma once
// Admission of one command call against the compiled-in capability.
#include <optional>
#include <string>
#include <string_view>

#include "config/capability.hpp"

namespace platform {

// The shell's own pages live under this origin; every other page is remote.
inline constexpr std::string_view local_scheme = "app";
inline constexpr std::string_view local_host = "localhost";
inline constexpr std::string_view local_origin = "app://localhost";

// Who is calling, as the shell knows it (never as the page claims it).
struct Caller {
    std::string window_label;   // "main"
    std::string webview_label;  // "main"
    std::string page_url;       // the web view's committed address
};

struct CommandKey {
    std::string set;      // "store"
    std::string command;  // "set"
};

// Splits "plugin:store|set"; absent when the key does not have that form.
std::optional<CommandKey> parse_command_key(std::string_view key);

// True when the address belongs to a page the shell serves itself.
bool is_local_page(std::string_view url);

// The path of an address of the app's own pages as it was sent, still
// percent-encoded, without query or fragment ("/" for none); absent for any
// other address. The asset lookup decodes it, once.
std::optional<std::string_view> local_page_path(std::string_view url);

// Glob over window or web-view labels ("*", "?", "[...]").
bool label_matches(const std::string& pattern, const std::string& label);

struct Admission {
    const config::CommandScope* scope = nullptr;         // the matching grant's scope
    const config::CommandScope* global_scope = nullptr;  // the set's global scope
};

// The matching grant's scopes, or nothing when the call is refused.
std::optional<Admission> check_access(const config::ResolvedCapability& capability,
                                      const std::string& key, const Caller& caller);

std::string not_allowed_text(std::string_view key);
std::string not_found_text(std::string_view key);

}  // namespace platform
