/*
 * Runs the access check against the capability that build_application_context produces, so a
 * change to the granted commands shows up here as a wrong count or an unexpected answer. The
 * callers differ by window and page address, the keys by whether they are granted or denied. The
 * other tests take the helpers on their own: label patterns, local addresses and their paths,
 * error texts and key parsing.
 */
#include "platform/access_check.hpp"

#include <gtest/gtest.h>

#include "config/application_context.hpp"

namespace platform {
namespace {

// The context is static: it is built on the first call, and the returned reference stays valid for
// the whole run. A test that needs other rules must change a copy.
const config::ResolvedCapability& capability() {
    static const config::ApplicationContext context = config::build_application_context({});
    return context.capability;
}

const Caller main_page{"main", "main", "app://localhost/ramos"};

TEST(AccessCheck, AdmitsEveryGrantedKeyForTheMainWindowOnALocalPage) {
    // Pins the number of grants, so adding or removing one means changing this number too. It also
    // keeps the loop below from passing on an empty list.
    ASSERT_EQ(capability().allowed.size(), 116u);
    for (const auto& [key, grants] : capability().allowed)
        EXPECT_TRUE(check_access(capability(), key, main_page)) << key;
}

TEST(AccessCheck, RefusesEveryKeyForAnotherWindowOrARemotePage) {
    // This page is local, so the refusal can come only from the window.
    const Caller other_window{"settings", "settings", "app://localhost/"};
    // Near misses of the local origin: a longer host, an added port, another host, another scheme,
    // and addresses with no host at all.
    const std::vector<std::string> remote_pages = {
        "https://example.com/", "app://localhost.example.com/", "app://localhost:8080/",
        "app://other/", "http://localhost/", "about:blank", "",
    };
    for (const auto& [key, grants] : capability().allowed) {
        EXPECT_FALSE(check_access(capability(), key, other_window)) << key;
        for (const auto& url : remote_pages)
            EXPECT_FALSE(check_access(capability(), key, {"main", "main", url})) << key << " from " << url;
    }
}

TEST(AccessCheck, AdmitsTheCommandsThePagesCall) {
    // Written out rather than read from the capability, so a grant that disappears fails here
    // under its own key.
    for (const char* key : {
             "plugin:store|load", "plugin:store|set", "plugin:store|get", "plugin:store|delete",
             "plugin:store|clear", "plugin:store|keys", "plugin:event|listen",
             "plugin:deep-link|get_current", "plugin:path|resolve_directory", "plugin:path|join",
             "plugin:fs|read_dir", "plugin:fs|size", "plugin:opener|open_url",
             "plugin:window|minimize", "plugin:window|toggle_maximize", "plugin:window|is_maximized",
             "plugin:window|close", "plugin:window|start_dragging",
             "plugin:window|internal_toggle_maximize"}) {
        EXPECT_TRUE(check_access(capability(), key, main_page)) << key;
    }
}

TEST(AccessCheck, HandsOverTheGrantScopeAndTheSetsGlobalScope) {
    const auto read_dir = check_access(capability(), "plugin:fs|read_dir", main_page);
    // Ends the test when the grant or its scope is missing, before the next line follows the
    // pointer.
    ASSERT_TRUE(read_dir && read_dir->scope);
    EXPECT_EQ(read_dir->scope->allow.size(), 3u);
    const auto open_url = check_access(capability(), "plugin:opener|open_url", main_page);
    ASSERT_TRUE(open_url && open_url->global_scope);
    EXPECT_EQ(open_url->global_scope->allow.size(), 4u);
    const auto store_get = check_access(capability(), "plugin:store|get", main_page);
    ASSERT_TRUE(store_get);
    // A command can be admitted without a scope of either kind; both pointers are then null.
    EXPECT_EQ(store_get->scope, nullptr);
    EXPECT_EQ(store_get->global_scope, nullptr);
}

TEST(AccessCheck, RefusesKeysOutsideTheCapability) {
    // The first three are well formed but not granted. The others lack the command, the "plugin:"
    // prefix, the set name, or everything.
    for (const char* key : {"plugin:fs|write_file", "plugin:deep-link|register", "plugin:window|set_title",
                            "plugin:store", "store|get", "plugin:|get", ""}) {
        EXPECT_FALSE(check_access(capability(), key, main_page)) << key;
    }
}

TEST(AccessCheck, DenialWinsOverAGrant) {
    // A copy, because capability() is shared between tests. The key stays in the allowed list, so
    // the refusal shows that the denied list takes precedence.
    config::ResolvedCapability denied = capability();
    denied.denied.push_back("plugin:store|get");
    EXPECT_FALSE(check_access(denied, "plugin:store|get", main_page));
}

// The pattern is the first argument, the label the second. A pattern must cover the whole label,
// so main does not match main2, and case counts.
TEST(AccessCheck, WindowPatternsAreGlobs) {
    EXPECT_TRUE(label_matches("main", "main"));
    EXPECT_TRUE(label_matches("ma*", "main"));
    EXPECT_TRUE(label_matches("m?in", "main"));
    EXPECT_FALSE(label_matches("main", "main2"));
    EXPECT_FALSE(label_matches("main", "Main"));
}

TEST(AccessCheck, LocalPages) {
    EXPECT_TRUE(is_local_page("app://localhost"));
    EXPECT_TRUE(is_local_page("app://localhost/"));
    EXPECT_TRUE(is_local_page("app://localhost/notas#abc"));
    EXPECT_FALSE(is_local_page("app://localhostx/"));
    // Here localhost is the user part of the address; the host is what follows the @.
    EXPECT_FALSE(is_local_page("app://localhost@evil/"));
    EXPECT_FALSE(is_local_page("https://localhost/"));
}

TEST(AccessCheck, LocalPagePathStaysAsSent) {
    struct Case {
        const char* url;
        std::optional<std::string_view> path;
    };
    // The path ends at the first ? or # and is not decoded: /%2572amos/ would become /ramos/ after
    // two rounds of decoding, but comes back unchanged, as do broken escapes like %ZZ. A local
    // address without a path gives "/", an address that is not local gives nullopt.
    const Case cases[] = {
        {"app://localhost", "/"},
        {"app://localhost/", "/"},
        {"app://localhost/ramos/", "/ramos/"},
        {"app://localhost/%2572amos/", "/%2572amos/"},
        {"app://localhost/%FF", "/%FF"},
        {"app://localhost/%ZZ", "/%ZZ"},
        {"app://localhost/notas/?q=%41#50%zz", "/notas/"},
        {"app://localhost#abc", "/"},
        {"app://localhostx/ramos", std::nullopt},
        {"https://localhost/ramos", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(local_page_path(c.url), c.path) << c.url;
}

TEST(AccessCheck, RefusalAndNotFoundTexts) {
    EXPECT_EQ(not_allowed_text("plugin:fs|write_file"), "Command plugin:fs|write_file not allowed by ACL");
    EXPECT_EQ(not_allowed_text("plugin:deep-link|register"),
              "Command plugin:deep-link|register not allowed by ACL");
    EXPECT_EQ(not_found_text("plugin:tray|new"), "Command plugin:tray|new not found");
}

TEST(CommandKey, Parses) {
    const auto key = parse_command_key("plugin:deep-link|get_current");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->set, "deep-link");
    EXPECT_EQ(key->command, "get_current");
    EXPECT_FALSE(parse_command_key("plugin:store|"));
    EXPECT_FALSE(parse_command_key("plugin:store"));
}

}  // namespace
}  // namespace platform
