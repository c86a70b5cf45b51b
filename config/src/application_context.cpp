/*
 * Builds the start-up context from constants, the version macro and the caller's asset table. The
 * permission catalogue is built first and the capability is then resolved from it; a malformed
 * version or an unknown permission name leaves the function as an exception, with no partly filled
 * context returned.
 */
#include "config/application_context.hpp"

#include <charconv>
#include <stdexcept>

#include "window_icon.hpp"

namespace config {
namespace {

constexpr const char* product_name = "Zelbora";
constexpr const char* version = ZELBORA_VERSION;
constexpr const char* identifier = "com.zelbora.planner";

WindowConfig main_window() {
    WindowConfig window;
    // Must stay equal to the label that the capability grants to.
    window.label = "main";
    window.url = "index.html";
    window.title = product_name;
    window.width = 1200;
    window.height = 800;
    window.decorations = false;  // the front end draws its own title bar
    return window;
}

// Accepts exactly three dot-separated decimal numbers: "1.4.2" gives 1, 4 and 2, while "1.4" and
// "1.4.2-beta" throw.
SemVer parse_semver(std::string_view text) {
    SemVer parsed;
    uint64_t* parts[] = {&parsed.major, &parsed.minor, &parsed.patch};
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (cursor == end || *cursor != '.') throw std::invalid_argument("bad version");
            ++cursor;
        }
        // from_chars takes no sign or leading space for these unsigned parts, and it reports an
        // empty or overflowing number as an error.
        const auto [next, error] = std::from_chars(cursor, end, *parts[i]);
        if (error != std::errc()) throw std::invalid_argument("bad version");
        cursor = next;
    }
    if (cursor != end) throw std::invalid_argument("bad version");
    return parsed;
}

}  // namespace

ApplicationContext build_application_context(EmbeddedAssetTable assets) {
    ApplicationContext context;
    ApplicationConfig& config = context.config;

    config.product_name = product_name;
    config.version = version;
    config.identifier = identifier;

    config.windows = {main_window()};
    config.content_security_policy = std::nullopt;

    config.frontend_dist = "../build";
    config.dev_url = "http://localhost:5173";
    config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns", "icons/icon.ico"};
    config.webview_install_mode = WebviewInstallMode::download_bootstrapper;
    config.webview_install_silent = true;

    using json = nlohmann::ordered_json;
    json deep_link = json::object();
    deep_link["desktop"] = {{"schemes", json::array({"zelbora"})}};
    deep_link["mobile"] = json::array({{{"appLink", false}, {"scheme", json::array({"zelbora"})}}});
    // plugins starts as a JSON null, and subscripting it with a string turns it into an object.
    config.plugins["deep-link"] = std::move(deep_link);

    context.package = {product_name, parse_semver(version), "you",
                       "A study planner for university students", "app"};

    context.manifests = build_permission_catalogue();
    // Needs the finished catalogue, because a name missing from it makes the resolver throw.
    context.capability = resolve_main_capability(context.manifests);

    // Copies views, not file contents.
    context.assets = assets;
    context.default_window_icon = draw_window_icon();
    return context;
}

}  // namespace config
