/*
 * Gathers window settings, application settings, embedded front-end files, an icon, package data
 * and permission tables into one ApplicationContext value. The caller supplies the asset table and
 * build_application_context fills in the rest, so the structs are plain data whose member defaults
 * stand until a builder replaces them. Two parts depend on each other: the capability is worked
 * out from the manifests, and it grants commands by window label, so the labels in the window list
 * have to agree with it.
 */
#pragma once
// The configuration compiled into the program, assembled once at start-up.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/asset_table.hpp"
#include "config/capability.hpp"
#include "config/permission_catalogue.hpp"

namespace config {

// Sizes and positions are logical pixels; optional fields are absent rather than zero.
struct WindowConfig {
    // The resolved capability grants its commands to the label "main"; a window with another label
    // would not match those grants.
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::optional<std::string> userAgent;
    bool dragDropEnabled = true;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    // Applies when a builder sets no size; the main window replaces 800 by 600 with 1200 by 800.
    double width = 800;
    double height = 600;
    std::optional<double> minWidth;
    std::optional<double> minHeight;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
    std::optional<bool> preventOverflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title;
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool alwaysOnBottom = false;
    bool alwaysOnTop = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    std::optional<std::string> windowClassname;
    std::optional<std::string> theme;
    std::string titleBarStyle = "Visible";
    std::optional<nlohmann::json> trafficLightPosition;
    bool hiddenTitle = false;
    bool acceptFirstMouse = false;
    std::optional<std::string> tabbingIdentifier;
    std::optional<std::string> additionalBrowserArgs;
    bool shadow = true;
    std::optional<nlohmann::json> windowEffects;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<std::string> proxyUrl;
    bool zoomHotkeysEnabled = false;
    bool browserExtensionsEnabled = false;
    bool useHttpsScheme = false;
    std::optional<bool> devtools;
    std::optional<std::string> backgroundColor;
    std::optional<std::string> backgroundThrottling;
    bool javascriptDisabled = false;
    bool allowLinkPreview = true;
    bool disableInputAccessoryView = false;
    std::optional<std::string> dataDirectory;
    std::optional<std::array<uint8_t, 16>> dataStoreIdentifier;
    std::string scrollBarStyle = "Default";
    std::optional<std::string> activityName;
    std::optional<std::string> createdByActivityName;
    std::optional<std::string> requestedBySceneIdentifier;
    bool generalAutofillEnabled = true;
};

enum class WebviewInstallMode { download_bootstrapper, fixed_runtime };

struct ApplicationConfig {
    std::string product_name;
    std::string version;
    std::string identifier;  // names the application-data folder and the single-instance objects
    std::vector<WindowConfig> windows;
    // Stays absent in the built context; the policy sent with the front-end files is the one held
    // in EmbeddedAssetTable.
    std::optional<std::string> content_security_policy;
    std::string frontend_dist;
    std::string dev_url;
    std::vector<std::string> bundle_icons;
    WebviewInstallMode webview_install_mode = WebviewInstallMode::download_bootstrapper;
    bool webview_install_silent = true;
    std::optional<std::string> webview_fixed_runtime_path;
    // ordered_json keeps keys in the order they were inserted, where nlohmann::json would sort
    // them.
    nlohmann::ordered_json plugins;  // {"deep-link": {...}}
};

// Has room for the three numbers only, so parse_semver rejects text with a pre-release or build
// suffix.
struct SemVer {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
};

struct PackageDescription {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string crate_name;
};

// Four bytes per pixel make 32 * 32 * 4 = 4096 bytes, zeroed at first. The array size is fixed, so
// changing width or height alone would make them disagree with it.
struct WindowIcon {
    uint32_t width = 32;
    uint32_t height = 32;
    std::array<uint8_t, 32 * 32 * 4> rgba{};
};

// The asset table holds only views, so the bytes behind it must outlive this object; the other
// members own their data.
struct ApplicationContext {
    ApplicationConfig config;
    EmbeddedAssetTable assets;
    WindowIcon default_window_icon;
    PackageDescription package;
    PermissionCatalogue manifests;
    ResolvedCapability capability;
};

ApplicationContext build_application_context(EmbeddedAssetTable assets);

}  // namespace config
