/*
 * Checks the application context that build_application_context assembles: identity, main window,
 * deep links, bundle, package, permissions and icon. The tests read one shared context, built on
 * first use from an asset table that carries nothing but a marker key. Expected values are written
 * out here, except the version, which is read from the front end's package.json.
 */
#include "config/application_context.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace {

// The version is written once, in the front end's package.json.
std::string package_version() {
    // A file that cannot be opened leaves the parser with empty input, so it throws, as at() does
    // without a "version" entry; either way the calling test fails.
    std::ifstream in(FRONTEND_PACKAGE_JSON);
    return nlohmann::json::parse(in).at("version").get<std::string>();
}

// The function-local static is built once and is const, so no test can change what another one
// sees.
const config::ApplicationContext& context() {
    static const config::ApplicationContext built = [] {
        config::EmbeddedAssetTable assets;
        // An arbitrary marker: CarriesCatalogueCapabilityAndAssets looks for the same number to
        // see that the table passed in ends up in the context.
        assets.table_key = 0x1234;
        return config::build_application_context(assets);
    }();
    return built;
}

TEST(ApplicationContext, Identity) {
    const auto& config = context().config;
    EXPECT_EQ(config.product_name, "Zelbora");
    EXPECT_EQ(config.version, package_version());
    EXPECT_EQ(config.identifier, "com.zelbora.planner");
    EXPECT_FALSE(config.content_security_policy);
    EXPECT_EQ(config.frontend_dist, "../build");
    EXPECT_FALSE(config.dev_url.empty());
}

TEST(ApplicationContext, MainWindowIsFramelessAndPlacedBySystem) {
    ASSERT_EQ(context().config.windows.size(), 1u);
    const config::WindowConfig& w = context().config.windows.front();
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Zelbora");
    EXPECT_EQ(w.width, 1200);
    EXPECT_EQ(w.height, 800);
    EXPECT_FALSE(w.decorations);

    // The flags are copied into a list and checked by value, so a failure tells that one of them
    // is off but not which.
    for (const bool on : {w.create, w.visible, w.focus, w.focusable, w.resizable, w.maximizable,
                          w.minimizable, w.closable, w.shadow, w.dragDropEnabled,
                          w.allowLinkPreview, w.generalAutofillEnabled})
        EXPECT_TRUE(on);
    for (const bool off : {w.center, w.fullscreen, w.maximized, w.transparent, w.alwaysOnTop,
                           w.alwaysOnBottom, w.skipTaskbar, w.visibleOnAllWorkspaces,
                           w.contentProtected, w.incognito, w.useHttpsScheme,
                           w.zoomHotkeysEnabled, w.browserExtensionsEnabled,
                           w.javascriptDisabled})
        EXPECT_FALSE(off);

    // These settings are checked as unset, which leaves position, size limits and theme without a
    // value from the configuration.
    EXPECT_FALSE(w.x || w.y);
    EXPECT_FALSE(w.minWidth || w.minHeight || w.maxWidth || w.maxHeight || w.preventOverflow);
    EXPECT_FALSE(w.theme);
    EXPECT_FALSE(w.userAgent || w.proxyUrl || w.parent || w.windowClassname || w.dataDirectory ||
                 w.dataStoreIdentifier || w.additionalBrowserArgs || w.windowEffects ||
                 w.backgroundColor || w.backgroundThrottling || w.devtools ||
                 w.trafficLightPosition || w.tabbingIdentifier || w.activityName ||
                 w.createdByActivityName || w.requestedBySceneIdentifier);
}

TEST(ApplicationContext, DeepLinkSettingsListDesktopThenMobile) {
    // Compares the compact dump as text, so the order of keys and array elements counts as well as
    // the values. Desktop is one object with "schemes", mobile an array of objects with "scheme".
    EXPECT_EQ(context().config.plugins.dump(),
              R"({"deep-link":{"desktop":{"schemes":["zelbora"]},)"
              R"("mobile":[{"appLink":false,"scheme":["zelbora"]}]}})");
}

TEST(ApplicationContext, BundleAndInstaller) {
    const auto& config = context().config;
    EXPECT_EQ(config.bundle_icons,
              (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                        "icons/128x128@2x.png", "icons/icon.icns",
                                        "icons/icon.ico"}));
    EXPECT_EQ(config.webview_install_mode, config::WebviewInstallMode::download_bootstrapper);
    EXPECT_TRUE(config.webview_install_silent);
    EXPECT_FALSE(config.webview_fixed_runtime_path);
}

TEST(ApplicationContext, PackageDescription) {
    const auto& package = context().package;
    EXPECT_EQ(package.name, "Zelbora");
    // Literals, unlike the version in Identity, which follows package.json by itself: a change of
    // the package version has to be repeated here.
    EXPECT_EQ(package.version.major, 2u);
    EXPECT_EQ(package.version.minor, 5u);
    EXPECT_EQ(package.version.patch, 0u);
    EXPECT_EQ(package.authors, "you");
    EXPECT_FALSE(package.description.empty());
    EXPECT_EQ(package.crate_name, "app");
}

TEST(ApplicationContext, CarriesCatalogueCapabilityAndAssets) {
    EXPECT_EQ(context().manifests.size(), 15u);
    EXPECT_EQ(context().capability.allowed.size(), 116u);
    EXPECT_EQ(context().assets.table_key, 0x1234u);
}

TEST(ApplicationContext, WindowIconIsDarkGreyOnTransparent) {
    const auto& icon = context().default_window_icon;
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    // 32 * 32 pixels of four bytes each.
    EXPECT_EQ(icon.rgba.size(), 4096u);

    // Pixels with an alpha between 1 and 254, the smoothed edges, count in neither total.
    size_t opaque = 0, transparent = 0;
    for (size_t i = 0; i < icon.rgba.size(); i += 4) {
        const uint8_t r = icon.rgba[i], g = icon.rgba[i + 1], b = icon.rgba[i + 2],
                      a = icon.rgba[i + 3];
        if (a == 0) {
            ++transparent;
            continue;
        }
        if (a == 255) ++opaque;
        // The icon's paints reach 102 in their brightest channel and differ by at most 6 between
        // channels. Edge pixels average only the covered samples, so they stay inside both limits
        // too.
        EXPECT_LT(std::max({r, g, b}), 128) << "pixel " << i / 4;
        EXPECT_LE(std::max({r, g, b}) - std::min({r, g, b}), 8) << "pixel " << i / 4;
    }
    EXPECT_GT(opaque, 200u);
    EXPECT_GT(transparent, 200u);
    // The corners are clear.
    for (const size_t pixel : {0u, 31u, 31u * 32u, 32u * 32u - 1u})
        EXPECT_EQ(icon.rgba[pixel * 4 + 3], 0) << pixel;
}

}  // namespace
