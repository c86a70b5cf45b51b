/*
 * Checks the permissions that resolve_main_capability derives from the permission catalogue. The
 * tests share one resolved capability, whose allowed map leads from a command key to its grants; a
 * grant may carry a scope id that leads on to command_scopes, while global_scopes is keyed by the
 * name of a command set. The expected commands are listed by hand, so a change in what is granted
 * has to be repeated here on purpose.
 */
#include "config/capability.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using nlohmann::json;

// Resolved on the first call and kept for the whole run. It is const, so tests can hold references
// into it.
const config::ResolvedCapability& capability() {
    static const config::ResolvedCapability resolved =
        config::resolve_main_capability(config::build_permission_catalogue());
    return resolved;
}

// Builds keys in the form the capability uses: set "fs" with command "size" gives
// "plugin:fs|size".
std::set<std::string> keys_of(const std::string& set, const std::vector<std::string>& commands) {
    std::set<std::string> keys;
    for (const auto& command : commands) keys.insert("plugin:" + set + "|" + command);
    return keys;
}

// The commands pages of the window "main" may call, written out independently of
// how the capability is composed.
std::set<std::string> expected_keys() {
    std::set<std::string> keys;
    auto add = [&](const std::string& set, const std::vector<std::string>& commands) {
        // merge drops a key that is already present without a word, so a command listed twice
        // would only show in the total that GrantsExactlyTheCommandsOfTheMainWindow checks.
        keys.merge(keys_of(set, commands));
    };
    add("app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                "supports_multiple_windows", "version", "shell_version"});
    add("deep-link", {"get_current"});
    add("event", {"emit", "emit_to", "listen", "unlisten"});
    add("fs", {"read_dir", "size"});
    add("image", {"from_bytes", "from_path", "new", "rgba", "size"});
    add("menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
                 "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
                 "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
                 "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                 "set_text", "text"});
    add("opener", {"open_url", "reveal_item_in_dir"});
    add("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                 "resolve_directory"});
    add("resources", {"close"});
    add("store", {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length",
                  "load", "reload", "reset", "save", "set", "set_many", "values"});
    add("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                 "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                 "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
    add("webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position",
                    "webview_size"});
    add("window", {"activity_name", "available_monitors", "close", "current_monitor",
                   "cursor_position", "get_all_windows", "inner_position", "inner_size",
                   "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
                   "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
                   "is_minimizable", "is_minimized", "is_resizable", "is_visible", "minimize",
                   "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
                   "scale_factor", "scene_identifier", "start_dragging", "theme", "title",
                   "toggle_maximize"});
    return keys;
}

TEST(Capability, GrantsExactlyTheCommandsOfTheMainWindow) {
    const auto expected = expected_keys();
    // Guards the list itself: a lost or doubled entry stops the test here, before the comparison.
    // The context test expects the same number, so both change together.
    ASSERT_EQ(expected.size(), 116u);
    std::set<std::string> granted;
    for (const auto& [key, grants] : capability().allowed) granted.insert(key);
    // Set equality works in both directions: a granted command that is not listed fails just as a
    // listed one that is not granted.
    EXPECT_EQ(granted, expected);
    EXPECT_TRUE(capability().denied.empty());
}

TEST(Capability, EveryGrantIsForLocalPagesOfTheMainWindow) {
    for (const auto& [key, grants] : capability().allowed) {
        // Exactly one grant for each command. ASSERT, because front() on an empty list is
        // undefined.
        ASSERT_EQ(grants.size(), 1u) << key;
        const auto& grant = grants.front();
        EXPECT_EQ(grant.windows, std::vector<std::string>{"main"}) << key;
        EXPECT_TRUE(grant.webviews.empty()) << key;
        EXPECT_EQ(grant.context, config::ExecutionContext::local) << key;
        // Just the two file commands carry a scope id. The opener commands are restricted too, but
        // through the global scope of their set, so they have none.
        const bool scoped = key == "plugin:fs|read_dir" || key == "plugin:fs|size";
        EXPECT_EQ(grant.scope_id.has_value(), scoped) << key;
    }
}

TEST(Capability, FileListingIsLimitedToTheApplicationDataFolder) {
    const auto& c = capability();
    // The ids are the keys of command_scopes used below: read_dir leads to scope 1 and size to
    // scope 2. at() throws on a missing key, which fails the test instead of adding an entry.
    EXPECT_EQ(c.allowed.at("plugin:fs|read_dir").front().scope_id, 1u);
    EXPECT_EQ(c.allowed.at("plugin:fs|size").front().scope_id, 2u);
    ASSERT_EQ(c.command_scopes.size(), 2u);

    const auto& read_dir = c.command_scopes.at(1);
    // Each inner pair of braces makes a JSON object with a single member, such as {"path":
    // "$APPDATA"}. Vectors compare in order, so the order of the entries counts.
    EXPECT_EQ(read_dir.allow, (std::vector<json>{{{"path", "$APPDATA"}},
                                                 {{"path", "$APPDATA/*"}},
                                                 {{"path", "$APPDATA/**"}}}));
    EXPECT_TRUE(read_dir.deny.empty());

    const auto& size = c.command_scopes.at(2);
    EXPECT_EQ(size.allow,
              (std::vector<json>{{{"path", "$APPDATA"}}, {{"path", "$APPDATA/*"}}}));
    EXPECT_TRUE(size.deny.empty());
}

TEST(Capability, OpenerScopeAdmitsMailPhoneAndWebAddresses) {
    const auto& c = capability();
    // The opener set is the only one with a global scope, which holds for the set as a whole and
    // not for a single command.
    ASSERT_EQ(c.global_scopes.size(), 1u);
    const auto& opener = c.global_scopes.at("opener");
    // Four address patterns and no others, so for example a "file:" pattern added to the scope
    // would fail here.
    EXPECT_EQ(opener.allow, (std::vector<json>{{{"url", "mailto:*"}},
                                               {{"url", "tel:*"}},
                                               {{"url", "http://*"}},
                                               {{"url", "https://*"}}}));
    EXPECT_TRUE(opener.deny.empty());
}

// Works without expected_keys, so one of these commands is still caught if it is added both to the
// capability and to that list.
TEST(Capability, LeavesOutWhatThePagesNeverNeed) {
    const auto& allowed = capability().allowed;
    // Most of these belong to sets that are partly granted, such as fs, where read_dir is allowed
    // but read_file is not. Nothing of the log set is granted.
    for (const char* key : {"plugin:deep-link|register", "plugin:fs|write_file", "plugin:fs|read_file",
                            "plugin:opener|open_path", "plugin:window|set_title",
                            "plugin:window|create", "plugin:app|app_hide", "plugin:log|log"})
        EXPECT_FALSE(allowed.contains(key)) << key;
}

}  // namespace
