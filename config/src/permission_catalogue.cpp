/*
 * Builds the catalogue of permissions from lists of command names. command_manifest turns each
 * list into allow- and deny- permissions plus a default set, while the file-system and opener
 * manifests add groups and scopes of their own. Sets hold member names as plain text that nothing
 * here checks; a misspelt member shows up only when a capability that reaches it is resolved. The
 * name lists are set up during static initialisation, so the catalogue must not be built from
 * another source file's static initialiser.
 */
#include "config/permission_catalogue.hpp"

#include <string_view>

namespace config {
namespace {

using Names = std::vector<std::string_view>;

// Fifteen commands, of which eight are in the default set; showing, hiding, theme, dock and
// data-store changes are among those that need a grant of their own.
const Names app_commands = {
    "app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
    "identifier", "name", "register_listener", "remove_data_store", "remove_listener",
    "set_app_theme", "set_dock_visibility", "shell_version", "supports_multiple_windows", "version"};
const Names event_commands = {"emit", "emit_to", "listen", "unlisten"};
const Names image_commands = {"from_bytes", "from_path", "new", "rgba", "size"};
// All 22 are also the default set, so a command added here becomes allowed wherever core:default
// is granted.
const Names menu_commands = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
    "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
    "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_checked", "set_enabled", "set_icon", "set_text", "text"};
const Names path_commands = {"basename", "dirname", "extname", "is_absolute",
                             "join", "normalize", "resolve", "resolve_directory"};
const Names resources_commands = {"close"};
// Also used whole as the default set, so additions here are granted by default.
const Names tray_commands = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
    "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
    "set_title", "set_tooltip", "set_visible"};
// Only four of these 18 are in the default set; creating, closing, moving and resizing web views
// are left out.
const Names webview_commands = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
    "set_webview_background_color", "set_webview_focus", "set_webview_position",
    "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
    "webview_show", "webview_size"};
// The full list, from which the allow- and deny- names are made. A name in window_default_commands
// must also appear here, or resolving core:window:default throws.
const Names window_commands = {
    "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
    "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
    "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
    "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
    "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
    "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
    "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
    "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
    "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
    "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
    "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size", "set_maximizable",
    "set_min_size", "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar",
    "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints",
    "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
    "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "theme",
    "title", "toggle_maximize", "unmaximize", "unminimize"};
const Names deep_link_commands = {"get_current", "is_registered", "register", "unregister"};
// None of these is allowed by default under its own name; the defaults of this set are composed in
// fs_manifest.
const Names fs_commands = {
    "copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read",
    "read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
    "remove", "rename", "seek", "size", "start_accessing_security_scoped_resource", "stat",
    "stop_accessing_security_scoped_resource", "truncate", "unwatch", "watch", "write",
    "write_file", "write_text_file"};
const Names log_commands = {"log"};
const Names opener_commands = {"open_path", "open_url", "reveal_item_in_dir"};
// Doubles as the default set, so store:default allows all fifteen, including clear, delete and
// reset.
const Names store_commands = {"clear", "delete", "entries", "get", "get_store", "has", "keys",
                              "length", "load", "reload", "reset", "save", "set", "set_many",
                              "values"};

// The window commands a page may query by default; the state-changing ones are
// granted one by one.
const Names window_default_commands = {
    "activity_name", "available_monitors", "current_monitor", "cursor_position",
    "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
    "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
    "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
    "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
    "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"};

// The folders the file-system scopes name; each has the path variable "$" + its name in capitals.
const Names base_directories = {
    "appcache", "appconfig", "appdata", "applocaldata", "applog", "audio", "cache", "config",
    "data", "desktop", "document", "download", "exe", "font", "home", "localdata", "log",
    "picture", "public", "resource", "runtime", "temp", "template", "video"};
// "app" stands for these application folders together, in this order.
const Names application_directories = {"appconfig", "appdata", "applocaldata", "appcache",
                                       "applog"};

// Permission names use hyphens where commands use underscores: "allow-" and "read_dir" give
// "allow-read-dir". The command stored inside the permission keeps its underscores.
std::string permission_name(std::string_view prefix, std::string_view command) {
    std::string name(prefix);
    for (const char c : command) name += c == '_' ? '-' : c;
    return name;
}

// Gives names only and creates no permission, so each command must also be in the list handed to
// command_manifest.
std::vector<std::string> allow_names(const Names& commands) {
    std::vector<std::string> names;
    for (const auto command : commands) names.push_back(permission_name("allow-", command));
    return names;
}

std::vector<std::string> strings(const Names& names) { return {names.begin(), names.end()}; }

// Replaces an earlier permission with the same identifier. std::move is only a cast here, so the
// key is still intact when the map looks it up.
void add_permission(PermissionManifest& manifest, Permission permission) {
    manifest.permissions[permission.identifier] = std::move(permission);
}

// The identifier is copied because it serves both as the map key and as a field of the set.
void add_set(PermissionManifest& manifest, std::string identifier,
             std::vector<std::string> permissions) {
    manifest.permission_sets[identifier] = {identifier, std::move(permissions)};
}

// One allow- and one deny- permission per command.
PermissionManifest command_manifest(const Names& commands, std::vector<std::string> defaults) {
    PermissionManifest manifest;
    manifest.default_set.permissions = std::move(defaults);
    for (const auto command : commands) {
        add_permission(manifest, {permission_name("allow-", command), {std::string(command)}, {}, {}, {}});
        add_permission(manifest, {permission_name("deny-", command), {}, {std::string(command)}, {}, {}});
    }
    return manifest;
}

// "appdata" becomes "$APPDATA". The arithmetic is right for a to z only; a digit, hyphen or
// underscore would turn into some other character.
std::string path_variable(std::string_view directory) {
    std::string variable = "$";
    for (const char c : directory) variable += static_cast<char>(c - 'a' + 'A');
    return variable;
}

std::vector<nlohmann::json> path_values(const std::vector<std::string>& variables,
                                        std::string_view suffix) {
    std::vector<nlohmann::json> values;
    for (const auto& variable : variables) {
        values.push_back({{"path", variable}});
        if (!suffix.empty()) values.push_back({{"path", variable + std::string(suffix)}});
    }
    return values;
}

// Adds three scope permissions and six sets for one folder name. The scopes allow no commands, so
// once granted they bind the whole command set rather than single commands; the sets pair them
// with a command group, as in "allow-audio-read" with "read-all" and "scope-audio".
void add_directory_scopes(PermissionManifest& fs, const std::string& directory,
                          const std::vector<std::string>& variables) {
    const std::string scope = "scope-" + directory;
    add_permission(fs, {scope, {}, {}, path_values(variables, "/*"), {}});
    add_permission(fs, {scope + "-index", {}, {}, path_values(variables, ""), {}});
    add_permission(fs, {scope + "-recursive", {}, {}, path_values(variables, "/**"), {}});

    const std::string allow = "allow-" + directory;
    add_set(fs, allow + "-read", {"read-all", scope});
    add_set(fs, allow + "-read-recursive", {"read-all", scope + "-recursive"});
    add_set(fs, allow + "-write", {"write-all", scope});
    add_set(fs, allow + "-write-recursive", {"write-all", scope + "-recursive"});
    // The plain meta set uses the index scope, which covers the folder itself but no pattern below
    // it, unlike the plain read and write sets.
    add_set(fs, allow + "-meta", {"read-meta", scope + "-index"});
    add_set(fs, allow + "-meta-recursive", {"read-meta", scope + "-recursive"});
}

// Starts from the plain per-command permissions, changes two of them, then adds command groups,
// folder scopes and the sets that join them. The default members are only names at first; the
// later steps have to create them.
PermissionManifest fs_manifest() {
    PermissionManifest fs = command_manifest(
        fs_commands, {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"});
    // Reading by lines takes two commands, so allowing the first brings the second along.
    // Subscripting would silently create an empty permission if the name were misspelt, so it must
    // match what command_manifest made.
    fs.permissions["allow-read-text-file-lines"].commands_allow.push_back("read_text_file_lines_next");
    // Replaces the list rather than extending it, so write_file has to be named again.
    fs.permissions["allow-write-file"].commands_allow = {"write_file", "open", "write"};
    add_permission(fs, {"deny-webview-data-linux", {}, {}, {}, {}});
    add_permission(fs, {"deny-webview-data-windows", {}, {}, {}, {}});

    // Holds the 11 commands of read_files plus read_dir, watch and unwatch. It leaves out size,
    // which is granted through read-meta or allow-size.
    const Names read_all = {"read_dir", "read_file", "read", "open", "read_text_file",
                            "read_text_file_lines", "read_text_file_lines_next", "seek", "stat",
                            "lstat", "fstat", "exists", "watch", "unwatch"};
    // Folder listing and file information, without any command that returns file contents.
    const Names read_dirs = {"read_dir", "stat", "lstat", "fstat", "exists"};
    const Names read_files = {"read_file", "read", "open", "read_text_file", "read_text_file_lines",
                              "read_text_file_lines_next", "seek", "stat", "lstat", "fstat",
                              "exists"};
    // The same as read_dirs with size added.
    const Names read_meta = {"read_dir", "stat", "lstat", "fstat", "exists", "size"};
    const Names write_files = {"create", "copy_file", "remove", "rename", "truncate", "ftruncate",
                               "write", "write_file", "write_text_file"};
    // Takes the nine file-writing commands and puts mkdir in front, so write-all differs from
    // write-files only in being able to make folders.
    std::vector<std::string> write_all = strings(write_files);
    write_all.insert(write_all.begin(), "mkdir");

    add_permission(fs, {"read-all", strings(read_all), {}, {}, {}});
    add_permission(fs, {"read-dirs", strings(read_dirs), {}, {}, {}});
    add_permission(fs, {"read-files", strings(read_files), {}, {}, {}});
    add_permission(fs, {"read-meta", strings(read_meta), {}, {}, {}});
    add_permission(fs, {"write-all", write_all, {}, {}, {}});
    add_permission(fs, {"write-files", strings(write_files), {}, {}, {}});
    // These two also name the scope they bring, in the command list.
    add_permission(fs, {"create-app-specific-dirs", {"mkdir", "scope-app-index"}, {}, {}, {}});
    add_permission(fs, {"read-app-specific-dirs-recursive",
                        {"read_dir", "read_file", "read_text_file", "read_text_file_lines",
                         "read_text_file_lines_next", "exists", "scope-app-recursive"},
                        {}, {}, {}});
    // Allows no command and has no values of its own; scope values granted together with it would
    // therefore bind the whole fs command set.
    add_permission(fs, {"scope", {}, {}, {}, {}});

    // Each of the 24 folders gets a scope with its own variable only, so "scope-appdata" covers
    // "$APPDATA" and none of the other application folders.
    for (const auto directory : base_directories)
        add_directory_scopes(fs, std::string(directory), {path_variable(directory)});
    // Five variables go into one scope: "scope-app-index" holds five path values, while
    // "scope-app" and "scope-app-recursive" hold ten each.
    std::vector<std::string> application_variables;
    for (const auto directory : application_directories)
        application_variables.push_back(path_variable(directory));
    add_directory_scopes(fs, "app", application_variables);

    // The default set above refers to this name, so removing it would make resolving fs:default
    // throw.
    add_set(fs, "deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"});
    return fs;
}

// The default set joins two commands with a list of URL patterns. Opening a path is not part of
// it, so open_path needs its own grant.
PermissionManifest opener_manifest() {
    PermissionManifest opener = command_manifest(
        opener_commands, {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"});
    // Has scope values but no commands, so the resolver files the four patterns under the whole
    // opener set instead of giving them a scope id. On its own it lets a page call nothing.
    add_permission(opener, {"allow-default-urls",
                            {},
                            {},
                            std::vector<nlohmann::json>{{{"url", "mailto:*"}},
                                                        {{"url", "tel:*"}},
                                                        {{"url", "http://*"}},
                                                        {{"url", "https://*"}}},
                            {}});
    return opener;
}

}  // namespace

// Every manifest is stored under the prefix that permission references use, so renaming a key
// means changing the references to it as well.
PermissionCatalogue build_permission_catalogue() {
    PermissionCatalogue catalogue;
    // This entry has no commands of its own. Its members carry full prefixes because they live in
    // nine other manifests; without a prefix they would be looked up in "core" itself and not be
    // found.
    catalogue["core"].default_set.permissions = {
        "core:path:default",  "core:event:default",     "core:window:default",
        "core:webview:default", "core:app:default",     "core:image:default",
        "core:resources:default", "core:menu:default", "core:tray:default"};
    catalogue["core:app"] = command_manifest(
        app_commands, allow_names({"version", "name", "shell_version", "identifier", "bundle_type",
                                   "register_listener", "remove_listener",
                                   "supports_multiple_windows"}));
    catalogue["core:event"] =
        command_manifest(event_commands, allow_names({"listen", "unlisten", "emit", "emit_to"}));
    catalogue["core:image"] = command_manifest(
        image_commands, allow_names({"new", "from_bytes", "from_path", "rgba", "size"}));
    catalogue["core:menu"] = command_manifest(menu_commands, allow_names(menu_commands));
    catalogue["core:path"] = command_manifest(
        path_commands, allow_names({"resolve_directory", "resolve", "normalize", "join", "dirname",
                                    "extname", "basename", "is_absolute"}));
    catalogue["core:resources"] = command_manifest(resources_commands, allow_names({"close"}));
    catalogue["core:tray"] = command_manifest(tray_commands, allow_names(tray_commands));
    // Reading positions and sizes is allowed by default, while commands such as set_webview_size
    // are not.
    catalogue["core:webview"] = command_manifest(
        webview_commands, allow_names({"get_all_webviews", "webview_position", "webview_size",
                                       "internal_toggle_devtools"}));
    // Grants 28 commands by default. Minimise, close and dragging are not among them, which is why
    // the main window's capability names them separately.
    catalogue["core:window"] =
        command_manifest(window_commands, allow_names(window_default_commands));
    // Reading the current link is allowed by default; register, unregister and is_registered are
    // not.
    catalogue["deep-link"] = command_manifest(deep_link_commands, allow_names({"get_current"}));
    catalogue["fs"] = fs_manifest();
    // Being in the catalogue grants nothing: the main window's permission list names no log
    // permission, so its pages get no log command.
    catalogue["log"] = command_manifest(log_commands, allow_names({"log"}));
    catalogue["opener"] = opener_manifest();
    catalogue["store"] = command_manifest(store_commands, allow_names(store_commands));
    return catalogue;
}

}  // namespace config
