/*
 * Pins the content of the built permission catalogue, a map from manifest key to permissions,
 * permission sets and a default set. The tests share one catalogue and look at it from two sides:
 * exact values for chosen entries, and loops that check rules across whole manifests, such as
 * names that must resolve. Lists are compared as vectors, so their order is part of what is fixed.
 * The file system manifest gets its own tests because its permissions combine commands with path
 * scopes.
 */
#include "config/permission_catalogue.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using nlohmann::json;

// Built on first use and kept for the whole run, so the references the tests take into it stay
// valid.
const config::PermissionCatalogue& catalogue() {
    static const config::PermissionCatalogue built = config::build_permission_catalogue();
    return built;
}

// The commands a manifest knows: those its allow- permissions allow.
std::set<std::string> commands_of(const config::PermissionManifest& manifest) {
    // A set, because one command can appear under several permissions: allow-write-file also lists
    // open and write. Permissions such as read-all lack the prefix and are left out, and one
    // without commands adds nothing.
    std::set<std::string> commands;
    for (const auto& [id, permission] : manifest.permissions)
        if (id.starts_with("allow-"))
            commands.insert(permission.commands_allow.begin(), permission.commands_allow.end());
    return commands;
}

// Expected counts for one manifest. The commands are the distinct ones found by commands_of, and
// default_size counts the direct members of the default set, not what they expand to. Where each
// command has just an allow and a deny permission, permissions is twice commands, as with
// core:app: 15 and 30. The opener has 3 commands but 7 permissions, as allow-default-urls carries
// no command.
struct ManifestSize {
    const char* key;
    size_t commands;
    size_t permissions;
    size_t sets;
    size_t default_size;
};

TEST(PermissionCatalogue, ManifestsHaveTheirSizes) {
    const ManifestSize sizes[] = {
        {"core", 0, 0, 0, 9},        {"core:app", 15, 30, 0, 8},   {"core:event", 4, 8, 0, 4},
        {"core:image", 5, 10, 0, 5}, {"core:menu", 22, 44, 0, 22}, {"core:path", 8, 16, 0, 8},
        {"core:resources", 1, 2, 0, 1}, {"core:tray", 12, 24, 0, 12},
        {"core:webview", 18, 36, 0, 4}, {"core:window", 78, 156, 0, 28},
        {"deep-link", 4, 8, 0, 1},   {"fs", 27, 140, 151, 3},      {"log", 1, 2, 0, 1},
        {"opener", 3, 7, 0, 3},      {"store", 15, 30, 0, 15},
    };
    // Equal size here plus the contains check for each row proves that the catalogue has no
    // further manifests.
    ASSERT_EQ(catalogue().size(), std::size(sizes));
    size_t permissions = 0, sets = 0;
    for (const auto& size : sizes) {
        // Adds the manifest key to each failure message in this round of the loop.
        SCOPED_TRACE(size.key);
        // Has to stop the test on failure, because at() throws for a missing key.
        ASSERT_TRUE(catalogue().contains(size.key));
        const auto& manifest = catalogue().at(size.key);
        EXPECT_EQ(commands_of(manifest).size(), size.commands);
        EXPECT_EQ(manifest.permissions.size(), size.permissions);
        EXPECT_EQ(manifest.permission_sets.size(), size.sets);
        EXPECT_EQ(manifest.default_set.identifier, "default");
        EXPECT_EQ(manifest.default_set.permissions.size(), size.default_size);
        permissions += manifest.permissions.size();
        sets += manifest.permission_sets.size();
    }
    // The sum of the permissions column above; the 151 sets all come from fs.
    EXPECT_EQ(permissions, 513u);
    EXPECT_EQ(sets, 151u);
}

TEST(PermissionCatalogue, DefaultSets) {
    using Names = std::vector<std::string>;
    // These names carry a manifest key in front, as they point to the default sets of other
    // manifests. The lists below use bare names that belong to their own manifest.
    EXPECT_EQ(catalogue().at("core").default_set.permissions,
              (Names{"core:path:default", "core:event:default", "core:window:default",
                     "core:webview:default", "core:app:default", "core:image:default",
                     "core:resources:default", "core:menu:default", "core:tray:default"}));
    EXPECT_EQ(catalogue().at("core:app").default_set.permissions,
              (Names{"allow-version", "allow-name", "allow-shell-version", "allow-identifier",
                     "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
                     "allow-supports-multiple-windows"}));
    EXPECT_EQ(catalogue().at("core:webview").default_set.permissions,
              (Names{"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                     "allow-internal-toggle-devtools"}));
    EXPECT_EQ(catalogue().at("deep-link").default_set.permissions, (Names{"allow-get-current"}));
    EXPECT_EQ(catalogue().at("fs").default_set.permissions,
              (Names{"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}));
    EXPECT_EQ(catalogue().at("log").default_set.permissions, (Names{"allow-log"}));
    EXPECT_EQ(catalogue().at("opener").default_set.permissions,
              (Names{"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}));
    // Every default member names a permission of its own manifest.
    for (const auto& [key, manifest] : catalogue()) {
        // The core manifest has no permissions of its own, so its qualified names cannot be found
        // in it.
        if (key == "core") continue;
        // A member may be a single permission or a set: in fs, create-app-specific-dirs is a
        // permission and deny-default is a set.
        for (const auto& id : manifest.default_set.permissions)
            EXPECT_TRUE(manifest.permissions.contains(id) || manifest.permission_sets.contains(id))
                << key << " " << id;
    }
}

TEST(PermissionCatalogue, EachCommandHasAnAllowAndADenyPermission) {
    const auto& window = catalogue().at("core:window");
    const auto& allow = window.permissions.at("allow-set-title-bar-style");
    EXPECT_EQ(allow.identifier, "allow-set-title-bar-style");
    EXPECT_EQ(allow.commands_allow, std::vector<std::string>{"set_title_bar_style"});
    EXPECT_TRUE(allow.commands_deny.empty());
    // The scope is optional, and this checks that there is none, which differs from an empty list.
    EXPECT_FALSE(allow.scope_allow);
    const auto& deny = window.permissions.at("deny-set-title-bar-style");
    EXPECT_TRUE(deny.commands_allow.empty());
    EXPECT_EQ(deny.commands_deny, std::vector<std::string>{"set_title_bar_style"});

    for (const auto& [key, manifest] : catalogue()) {
        for (const auto& command : commands_of(manifest)) {
            std::string name = command;
            // Commands use underscores and permission names hyphens: set_title_bar_style must lead
            // to allow-set-title-bar-style and deny-set-title-bar-style.
            for (auto& c : name) c = c == '_' ? '-' : c;
            EXPECT_TRUE(manifest.permissions.contains("allow-" + name)) << key << " " << command;
            EXPECT_TRUE(manifest.permissions.contains("deny-" + name)) << key << " " << command;
        }
    }
}

TEST(PermissionCatalogue, SameNamesInDifferentSetsAreDifferentPermissions) {
    // A permission name is unique only inside its manifest, so the manifest key is needed to tell
    // one allow-close from another.
    EXPECT_EQ(catalogue().at("core:resources").permissions.at("allow-close").commands_allow,
              std::vector<std::string>{"close"});
    EXPECT_TRUE(catalogue().at("core:window").permissions.contains("allow-close"));
    EXPECT_TRUE(catalogue().at("core:image").permissions.contains("allow-size"));
    EXPECT_TRUE(catalogue().at("fs").permissions.contains("allow-size"));
}

TEST(PermissionCatalogue, FileSystemExceptions) {
    const auto& fs = catalogue().at("fs").permissions;
    // Here an allow permission covers more than the command it is named after, bringing the
    // follow-up commands along in this order.
    EXPECT_EQ(fs.at("allow-read-text-file-lines").commands_allow,
              (std::vector<std::string>{"read_text_file_lines", "read_text_file_lines_next"}));
    EXPECT_EQ(fs.at("allow-write-file").commands_allow,
              (std::vector<std::string>{"write_file", "open", "write"}));
    // These entries exist by name but hold neither commands nor an allow scope. They must still be
    // present, since at() throws otherwise.
    for (const char* id : {"deny-webview-data-linux", "deny-webview-data-windows", "scope"}) {
        EXPECT_TRUE(fs.at(id).commands_allow.empty()) << id;
        EXPECT_TRUE(fs.at(id).commands_deny.empty()) << id;
        EXPECT_FALSE(fs.at(id).scope_allow) << id;
    }
    // The second item is also the name of a scope permission, yet it stands in the command list as
    // plain text.
    EXPECT_EQ(fs.at("create-app-specific-dirs").commands_allow,
              (std::vector<std::string>{"mkdir", "scope-app-index"}));
    EXPECT_EQ(fs.at("read-meta").commands_allow,
              (std::vector<std::string>{"read_dir", "stat", "lstat", "fstat", "exists", "size"}));
    EXPECT_EQ(fs.at("write-all").commands_allow.size(), 10u);
    EXPECT_EQ(fs.at("read-all").commands_allow.size(), 14u);
}

TEST(PermissionCatalogue, FileSystemScopes) {
    const auto& fs = catalogue().at("fs");
    EXPECT_EQ(*fs.permissions.at("scope-appdata").scope_allow,
              (std::vector<json>{{{"path", "$APPDATA"}}, {{"path", "$APPDATA/*"}}}));
    EXPECT_EQ(*fs.permissions.at("scope-home-index").scope_allow,
              (std::vector<json>{{{"path", "$HOME"}}}));
    EXPECT_EQ(*fs.permissions.at("scope-applocaldata-recursive").scope_allow,
              (std::vector<json>{{{"path", "$APPLOCALDATA"}}, {{"path", "$APPLOCALDATA/**"}}}));
    // The app scope spans five folders, and the index form lists each once, in this order.
    EXPECT_EQ(*fs.permissions.at("scope-app-index").scope_allow,
              (std::vector<json>{{{"path", "$APPCONFIG"}},
                                 {{"path", "$APPDATA"}},
                                 {{"path", "$APPLOCALDATA"}},
                                 {{"path", "$APPCACHE"}},
                                 {{"path", "$APPLOG"}}}));
    const auto& app = *fs.permissions.at("scope-app").scope_allow;
    // Five folders with two paths each. The paths come in pairs, so folder n starts at 2n and the
    // last one, $APPLOG, ends at index 9. The assertion also keeps the indexing below in range.
    ASSERT_EQ(app.size(), 10u);
    EXPECT_EQ(app[0], (json{{"path", "$APPCONFIG"}}));
    EXPECT_EQ(app[1], (json{{"path", "$APPCONFIG/*"}}));
    EXPECT_EQ(app[9], (json{{"path", "$APPLOG/*"}}));
    EXPECT_EQ(fs.permissions.at("scope-app-recursive").scope_allow->size(), 10u);

    using Names = std::vector<std::string>;
    // A set pairs one group of commands with one path scope, both referred to by name. The read,
    // write and meta parts of the set name select read-all, write-all and read-meta.
    EXPECT_EQ(fs.permission_sets.at("allow-appdata-read").permissions,
              (Names{"read-all", "scope-appdata"}));
    EXPECT_EQ(fs.permission_sets.at("allow-video-write-recursive").permissions,
              (Names{"write-all", "scope-video-recursive"}));
    // Without the recursive suffix, this meta set takes the index scope, not the plain one that
    // allow-appdata-read uses.
    EXPECT_EQ(fs.permission_sets.at("allow-app-meta").permissions,
              (Names{"read-meta", "scope-app-index"}));
    EXPECT_EQ(fs.permission_sets.at("allow-exe-meta-recursive").permissions,
              (Names{"read-meta", "scope-exe-recursive"}));
    EXPECT_EQ(fs.permission_sets.at("deny-default").permissions,
              (Names{"deny-webview-data-linux", "deny-webview-data-windows"}));
    // Every set member exists.
    for (const auto& [id, set] : fs.permission_sets) {
        // The map key is repeated inside the value, and the two must agree.
        EXPECT_EQ(set.identifier, id);
        // Members are looked up among permissions only, so a set may not contain another set.
        for (const auto& member : set.permissions)
            EXPECT_TRUE(fs.permissions.contains(member)) << id << " " << member;
    }
}

TEST(PermissionCatalogue, OpenerDefaultUrls) {
    const auto& urls = catalogue().at("opener").permissions.at("allow-default-urls");
    // This permission grants no command; it only supplies URL patterns, under the field url where
    // the file system scopes use path.
    EXPECT_TRUE(urls.commands_allow.empty());
    EXPECT_EQ(*urls.scope_allow, (std::vector<json>{{{"url", "mailto:*"}},
                                                     {{"url", "tel:*"}},
                                                     {{"url", "http://*"}},
                                                     {{"url", "https://*"}}}));
}

}  // namespace
