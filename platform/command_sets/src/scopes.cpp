/*
 * Decides whether a path or URL is admitted by a command scope. Both checks collect the patterns
 * of their own field from the scope's lists, need at least one allow match and then let any deny
 * match overrule it. Paths are made absolute and link-free before matching, while URLs are matched
 * as text once GLib has parsed them. A null scope admits nothing.
 */
#include "platform/scopes.hpp"

#include <glib.h>

#include <memory>
#include <string_view>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Matches the whole text, not a part of it, by recursing on the remainders. "**" crosses "/",
// while "*" and "?" do not; every other character stands for itself, and there is no escape.
bool glob_matches(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) return text.empty();
    if (pattern.substr(0, 2) == "**") {
        std::string_view rest = pattern.substr(2);
        // The bound includes the full length, so the wildcard can match nothing or everything that
        // is left.
        for (size_t skip = 0; skip <= text.size(); ++skip) {
            if (glob_matches(rest, text.substr(skip))) return true;
        }
        return false;
    }
    if (pattern.front() == '*') {
        std::string_view rest = pattern.substr(1);
        for (size_t skip = 0; skip <= text.size(); ++skip) {
            if (glob_matches(rest, text.substr(skip))) return true;
            if (skip < text.size() && text[skip] == '/') break;
        }
        return false;
    }
    // Wildcards were handled above, so what remains needs one more character, and front() must not
    // be called on an empty text.
    if (text.empty()) return false;
    if (pattern.front() == '?') return text.front() != '/' && glob_matches(pattern.substr(1), text.substr(1));
    return pattern.front() == text.front() && glob_matches(pattern.substr(1), text.substr(1));
}

bool path_pattern_matches(const std::string& pattern, const std::string& app_data, const std::string& path) {
    constexpr std::string_view variable = "$APPDATA";
    std::string_view glob = pattern;
    // The variable counts only as a whole first segment; "$APPDATA2/x" is matched literally.
    if (glob.substr(0, variable.size()) == variable &&
        (glob.size() == variable.size() || glob[variable.size()] == '/')) {
        if (path.compare(0, app_data.size(), app_data) != 0) return false;
        return glob_matches(glob.substr(variable.size()), std::string_view(path).substr(app_data.size()));
    }
    return glob_matches(glob, path);
}

// Entries of another shape are skipped, so one list can hold both "path" and "url" entries.
std::vector<std::string> patterns(const std::vector<nlohmann::json>& list, const char* field) {
    std::vector<std::string> out;
    for (const auto& entry : list) {
        if (entry.is_object() && entry.contains(field) && entry[field].is_string()) {
            out.push_back(entry[field].get<std::string>());
        }
    }
    return out;
}

std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool url_pattern_matches(const std::string& pattern, const std::string& url, bool has_host) {
    const size_t pattern_colon = pattern.find(':');
    const size_t url_colon = url.find(':');
    if (pattern_colon == std::string::npos || url_colon == std::string::npos) return false;
    // The scheme is compared without regard to case; the rest of the URL is matched exactly.
    if (pattern_colon != url_colon ||
        g_ascii_strncasecmp(pattern.c_str(), url.c_str(), pattern_colon) != 0) {
        return false;
    }
    std::string_view pattern_rest = std::string_view(pattern).substr(pattern_colon + 1);
    std::string_view url_rest = std::string_view(url).substr(url_colon + 1);
    if (pattern_rest.substr(0, 2) == "//" && !has_host) return false;
    // In a URL pattern `*` stands for any remainder, "/" included.
    std::string any_depth;
    for (char c : pattern_rest) {
        if (c == '*') any_depth += "**";
        else any_depth += c;
    }
    return glob_matches(any_depth, url_rest);
}

}  // namespace

// The bare glob match: "$APPDATA" is not expanded here.
bool path_glob_matches(const std::string& pattern, const std::string& path) {
    return glob_matches(pattern, path);
}

// Returns the resolved path, without a trailing slash, or nullopt when it is refused or cannot be
// resolved. Callers should go on with the returned path, since that is the one the patterns were
// checked against.
std::optional<fs::path> admitted_path(const config::CommandScope* scope, const fs::path& app_data,
                                      const std::string& path) {
    if (!scope || path.empty()) return std::nullopt;
    const fs::path given(path);
    if (!given.is_absolute()) return std::nullopt;
    std::error_code ec;
    // Resolves links in the part that exists and accepts a missing tail, so a path not yet created
    // can be judged. A link is thereby matched by its target, not by where it lies.
    const fs::path resolved = fs::weakly_canonical(given.lexically_normal(), ec);
    if (ec) return std::nullopt;
    // Resolved the same way as the path; if the data folder were reached through a link, the
    // prefix comparison for "$APPDATA" would otherwise fail.
    const fs::path data_folder = fs::weakly_canonical(app_data.lexically_normal(), ec);
    if (ec) return std::nullopt;
    const std::string candidate = without_trailing_slash(resolved.string());
    const std::string folder = without_trailing_slash(data_folder.string());

    bool allowed = false;
    for (const auto& pattern : patterns(scope->allow, "path")) {
        if (path_pattern_matches(pattern, folder, candidate)) {
            allowed = true;
            break;
        }
    }
    if (!allowed) return std::nullopt;
    for (const auto& pattern : patterns(scope->deny, "path")) {
        if (path_pattern_matches(pattern, folder, candidate)) return std::nullopt;
    }
    return fs::path(candidate);
}

bool url_admitted(const config::CommandScope* scope, const std::string& url) {
    if (!scope) return false;
    // The browser hands over links percent-encoded; raw blanks or control
    // characters mean the text was not a link.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    GError* error = nullptr;
    // Parsing serves to refuse malformed URLs and to find the host; the patterns are matched
    // against the original text.
    std::unique_ptr<GUri, decltype(&g_uri_unref)> parsed(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, &error),
                                                          g_uri_unref);
    if (!parsed) {
        g_clear_error(&error);
        return false;
    }
    const char* host = g_uri_get_host(parsed.get());
    const bool has_host = host && *host;

    bool allowed = false;
    for (const auto& pattern : patterns(scope->allow, "url")) {
        if (url_pattern_matches(pattern, url, has_host)) {
            allowed = true;
            break;
        }
    }
    if (!allowed) return false;
    for (const auto& pattern : patterns(scope->deny, "url")) {
        if (url_pattern_matches(pattern, url, has_host)) return false;
    }
    return true;
}

}  // namespace platform
