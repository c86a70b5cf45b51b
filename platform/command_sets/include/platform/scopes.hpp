#pragma once
// Checks of command arguments against the path and URL scopes of a grant.
// Plain code apart from GLib's URI parser; no display needed.
#include <filesystem>
#include <optional>
#include <string>

#include "config/capability.hpp"

namespace platform {

// Glob over a path: `*` and `?` never cross "/", `**` matches any depth.
bool path_glob_matches(const std::string& pattern, const std::string& path);

// The canonical form of `path` when the scope admits it, else nullopt.
// `path` must be absolute. It is normalised ("." and ".." folded) and its
// existing part resolved through symlinks before matching, so neither ".."
// nor a symlink leads out of the folders the patterns name. Patterns are the
// "path" values of the allow and deny lists; "$APPDATA" at their start stands
// for `app_data` (taken literally, not as a pattern). Admitted: matches an
// allow pattern and no deny pattern. A missing scope admits nothing.
std::optional<std::filesystem::path> admitted_path(const config::CommandScope* scope,
                                                   const std::filesystem::path& app_data,
                                                   const std::string& path);

// Whether the scope's "url" patterns admit `url`. The URL is parsed first (an
// unparsable URL is refused); a pattern is "<scheme>:<rest>" where the scheme
// is compared case-insensitively and `*` in the rest matches anything. A rest
// starting with "//" requires a URL with a non-empty host.
bool url_admitted(const config::CommandScope* scope, const std::string& url);

}  // namespace platform
