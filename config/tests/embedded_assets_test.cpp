// Checks the table compiled from the real front-end build folder.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "config/asset_table.hpp"
#include "config/perfect_hash.hpp"

namespace fs = std::filesystem;

namespace {

// Fixed at compile time by the build. The embedded table has to come from this same folder,
// unchanged since, or the comparisons below fail.
const fs::path build_dir = FRONTEND_BUILD_DIR;

// Reads in binary so the bytes match what was compressed and hashed. A file that cannot be opened
// gives an empty string, not an error.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Forms keys as the generator does: a slash plus the relative path with forward slashes. Directory
// iteration has no fixed order, so the sort is what makes the result comparable.
std::vector<std::string> files_on_disk() {
    std::vector<std::string> keys;
    for (const auto& item : fs::recursive_directory_iterator(build_dir))
        if (item.is_regular_file())
            keys.push_back("/" + item.path().lexically_relative(build_dir).generic_string());
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string quoted_sha256(const std::string& bytes) {
    // In and out value: it passes the buffer's capacity to g_checksum_get_digest and comes back as
    // the number of bytes written.
    gsize size = 32;
    guint8 digest[32];
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    g_checksum_get_digest(checksum, digest, &size);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, size);
    // The single quotes belong to the policy's source expression. The text is copied here because
    // the GLib buffer is freed next.
    std::string text = std::string("'sha256-") + base64 + "'";
    g_free(base64);
    return text;
}

TEST(EmbeddedAssets, HoldsEveryFileOfTheBuild) {
    const auto table = config::embedded_asset_table();
    std::vector<std::string> keys;
    for (const auto& entry : table.entries) keys.emplace_back(entry.key);
    // Entries stand in hash order, so they are sorted before the comparison. Comparing vectors
    // rather than sets also catches a key stored twice.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, files_on_disk());
    EXPECT_TRUE(std::find(keys.begin(), keys.end(), "/index.html") != keys.end());
}

TEST(EmbeddedAssets, EveryKeyIsFoundAtItsOwnEntry) {
    const auto table = config::embedded_asset_table();
    ASSERT_FALSE(table.entries.empty());
    // One displacement pair serves up to five keys, rounded up: 6 entries need (6 + 4) / 5 = 2
    // pairs.
    EXPECT_EQ(table.displacements.size(), (table.entries.size() + 4) / 5);
    for (size_t i = 0; i < table.entries.size(); ++i) {
        const std::string key(table.entries[i].key);
        EXPECT_EQ(config::entry_index(config::hash_key(table.table_key, key), table.displacements,
                                      table.entries.size()),
                  i)
            << key;
        // The leading slash is dropped before joining, because appending an absolute path to
        // build_dir would replace it.
        const auto bytes = lookup_asset(table, key);
        EXPECT_TRUE(bytes && *bytes == read(build_dir / key.substr(1))) << key;
    }
}

TEST(EmbeddedAssets, KeyDifferingInOneByteIsAbsent) {
    const auto table = config::embedded_asset_table();
    std::set<std::string_view> keys;
    for (const auto& entry : table.entries) keys.insert(entry.key);
    for (const auto key : keys) {
        // Index 0 is the slash that starts each key, so the change begins at 1. "/index.html"
        // becomes "/xndex.html" and then "/index.htmx".
        for (const size_t at : {size_t{1}, key.size() - 1}) {
            std::string changed(key);
            changed[at] = changed[at] == 'x' ? 'y' : 'x';
            // The changed name may happen to be another real file, which is rightly found.
            if (keys.contains(changed)) continue;
            EXPECT_FALSE(lookup_asset(table, changed)) << changed;
        }
    }
}

TEST(EmbeddedAssets, ServesPagesAsStored) {
    const auto table = config::embedded_asset_table();
    const auto root = resolve_request(table, "/");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->key, "/index.html");
    EXPECT_TRUE(root->bytes == read(build_dir / "index.html"));
    // This page is optional in a build. When it exists, the folder path must reach its index page
    // with or without the trailing slash.
    if (fs::exists(build_dir / "ramos/index.html")) {
        EXPECT_EQ(resolve_request(table, "/ramos")->key, "/ramos/index.html");
        EXPECT_TRUE(resolve_request(table, "/ramos/")->bytes == read(build_dir / "ramos/index.html"));
    }
    // An unknown path falls back to the root page, and the result carries the key of the page
    // served, not the requested path.
    EXPECT_EQ(resolve_request(table, "/no/such/page")->key, "/index.html");
}

TEST(EmbeddedAssets, HashesEveryScriptInWalkOrder) {
    const auto table = config::embedded_asset_table();
    std::vector<std::string> expected;
    // Script hashes follow sorted key order, not entry order. Two scripts with equal content give
    // two equal hashes, on both sides.
    for (const auto& key : files_on_disk())
        if (key.ends_with(".js")) expected.push_back(quoted_sha256(read(build_dir / key.substr(1))));
    std::vector<std::string> hashes;
    for (const auto& hash : table.script_hashes) {
        EXPECT_EQ(hash.kind, config::HashKind::script);
        hashes.emplace_back(hash.text);
    }
    EXPECT_EQ(hashes, expected);
}

TEST(EmbeddedAssets, PublicSettingsScriptHash) {
    const fs::path env = build_dir / "_app/env.js";
    // Stops here when the file is missing, since read() would otherwise yield an empty string and
    // the test would look for its hash.
    ASSERT_TRUE(fs::exists(env)) << "the front-end build has no " << env << " (it reads $env/dynamic/public)";
    const std::string expected = quoted_sha256(read(env));
    const auto table = config::embedded_asset_table();
    const bool listed =
        std::any_of(table.script_hashes.begin(), table.script_hashes.end(),
                    [&](const config::ScriptHash& hash) { return hash.text == expected; });
    EXPECT_TRUE(listed) << expected;
    EXPECT_TRUE(lookup_asset(table, "/_app/env.js") == read(env));
}

TEST(EmbeddedAssets, ThePolicyNamesTheInlineScriptOfEveryPage) {
    const std::string policy(config::embedded_asset_table().content_security_policy);
    // The trailing space matters: the generator puts page hashes straight after
    // 'wasm-unsafe-eval', and with no hashes a semicolon would follow instead.
    ASSERT_TRUE(policy.starts_with("default-src 'self'; script-src 'self' 'wasm-unsafe-eval' ")) << policy;
    size_t pages = 0;
    for (const auto& key : files_on_disk()) {
        if (!key.ends_with(".html")) continue;
        const std::string html = read(build_dir / key.substr(1));
        const size_t open = html.find("<script>");
        ASSERT_NE(open, std::string::npos) << key << " has no boot script";
        // The policy hash covers only the text between the tags, whitespace included, so the
        // search result is moved past the eight characters of the opening tag.
        const size_t start = open + std::string_view("<script>").size();
        const std::string boot = html.substr(start, html.find("</script>", start) - start);
        EXPECT_NE(policy.find(quoted_sha256(boot)), std::string::npos) << key;
        ++pages;
    }
    // Without this, a build with no pages would pass with nothing compared.
    EXPECT_GT(pages, 0u);
}

}  // namespace
