/*
 * Checks how a request path finds its page in the embedded asset table. resolve_request is the
 * tolerant entry: it decodes the path, tries page names derived from it and ends at "/index.html".
 * lookup_asset is the strict one: it takes an exact key and returns the decompressed bytes, or
 * nothing if the key is absent or its value does not decode. The tables are built in memory from
 * brotli-compressed strings.
 */
#include <gtest/gtest.h>

#include <random>

#include "config/asset_table.hpp"
#include "owned_table.hpp"

namespace {

using config::testing::brotli;
using config::testing::OwnedTable;

std::string page(const std::string& name) { return "<!doctype html><title>" + name + "</title>"; }

class ResolveRequest : public ::testing::Test {
protected:
    // The bytes EF BF BD are U+FFFD, the replacement character. Having one key with a single one
    // and another with two lets the tests see how many replacements a malformed sequence produces.
    OwnedTable assets{{
        {"/index.html", brotli(page("inicio"))},
        {"/ramos/index.html", brotli(page("ramos"))},
        {"/acerca.html", brotli(page("acerca"))},
        {"/_app/env.js", brotli("export const env = {};")},
        {"/caf\xC3\xA9/index.html", brotli(page("cafe"))},
        {"/\xEF\xBF\xBD.txt", brotli("one replacement")},
        {"/\xEF\xBF\xBD\xEF\xBF\xBD.txt", brotli("two replacements")},
        {"/100%.txt", brotli("literal percent")},
    }};
};

struct ResolveCase {
    const char* path;
    const char* key;
};

TEST_F(ResolveRequest, FollowsTheFallbackOrder) {
    // Covers exact keys, a folder's index page, an added ".html" and the start page as last
    // resort. A missing leading slash and one trailing slash are tolerated; a second trailing
    // slash is not, so "/ramos//" ends at the start page.
    const ResolveCase cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/ramos", "/ramos/index.html"},
        {"/ramos/", "/ramos/index.html"},
        {"ramos", "/ramos/index.html"},
        {"/acerca", "/acerca.html"},
        {"/_app/env.js", "/_app/env.js"},
        {"/no-existe", "/index.html"},
        {"/no-existe.png", "/index.html"},
        {"/ramos/no-existe", "/index.html"},
        {"/ramos//", "/index.html"},
    };
    for (const auto& c : cases) {
        const auto resolved = resolve_request(assets.table(), c.path);
        // ASSERT rather than EXPECT, because the next line dereferences the result.
        ASSERT_TRUE(resolved) << c.path;
        EXPECT_EQ(resolved->key, c.key) << c.path;
    }
}

TEST_F(ResolveRequest, PercentDecodesWithLossyUtf8) {
    // Hex digits may be in either case. "/%72amos" becomes "/ramos", as 72 is "r", while
    // "/%2572amos/" becomes "/%72amos/", which matches no key because the result is not decoded
    // again.
    const ResolveCase cases[] = {
        {"/%72amos", "/ramos/index.html"},
        {"/%5Fapp/env%2Ejs", "/_app/env.js"},
        {"/caf%C3%A9", "/caf\xC3\xA9/index.html"},
        {"/caf%c3%a9/", "/caf\xC3\xA9/index.html"},
        {"/%FF.txt", "/\xEF\xBF\xBD.txt"},
        {"/%E2%82.txt", "/\xEF\xBF\xBD.txt"},       // a truncated sequence is one character
        {"/%F0%80.txt", "/\xEF\xBF\xBD\xEF\xBF\xBD.txt"},  // 80 cannot follow F0
        {"/%ED%A0.txt", "/\xEF\xBF\xBD\xEF\xBF\xBD.txt"},  // no surrogates
        {"/100%.txt", "/100%.txt"},                 // "%" without two hex digits stays
        {"/100%25.txt", "/100%.txt"},
        // Decoded once: an escaped "%" stays a "%".
        {"/%2572amos/", "/index.html"},
        {"/%25", "/index.html"},
        // An address that does not decode to an asset falls back to the start page.
        {"/%FF", "/index.html"},
        {"/%ZZ", "/index.html"},
        {"/%", "/index.html"},
        {"/%C3", "/index.html"},
    };
    for (const auto& c : cases) {
        const auto resolved = resolve_request(assets.table(), c.path);
        ASSERT_TRUE(resolved) << c.path;
        EXPECT_EQ(resolved->key, c.key) << c.path;
    }
}

TEST_F(ResolveRequest, ServesThePageExactlyAsStored) {
    const auto resolved = resolve_request(assets.table(), "/");
    ASSERT_TRUE(resolved);
    // The table holds compressed data, so equality here shows that the bytes come back
    // decompressed and unaltered.
    EXPECT_EQ(resolved->bytes, page("inicio"));
    EXPECT_EQ(resolve_request(assets.table(), "/ramos")->bytes, page("ramos"));
}

// "/ramos" has its own page and never needs the fallback. "/" and "/otra" both end at
// "/index.html", which this table lacks.
TEST(ResolveRequestFailure, FailsOnlyWhenTheFallbackPageIsMissing) {
    const OwnedTable no_fallback{{{"/ramos/index.html", brotli(page("ramos"))}}};
    EXPECT_TRUE(resolve_request(no_fallback.table(), "/ramos"));
    EXPECT_FALSE(resolve_request(no_fallback.table(), "/"));
    EXPECT_FALSE(resolve_request(no_fallback.table(), "/otra"));
}

// A value counts only if it is one complete brotli stream with nothing after it: half a stream
// fails, and so does a whole one followed by "extra".
TEST(LookupAsset, CorruptValueCountsAsAbsent) {
    const std::string good = brotli(page("inicio"));
    const OwnedTable assets{{
        {"/index.html", good},
        {"/garbage.html", "\xff\xff\xff\xff not brotli"},
        {"/truncated.html", good.substr(0, good.size() / 2)},
        {"/trailing.html", good + "extra"},
        {"/ramos/index.html", "\x1b\x00\x00"},
    }};
    EXPECT_TRUE(lookup_asset(assets.table(), "/index.html"));
    EXPECT_FALSE(lookup_asset(assets.table(), "/garbage.html"));
    EXPECT_FALSE(lookup_asset(assets.table(), "/truncated.html"));
    EXPECT_FALSE(lookup_asset(assets.table(), "/trailing.html"));
    // A broken page falls through to the fallback page.
    EXPECT_EQ(resolve_request(assets.table(), "/ramos")->key, "/index.html");

    // A corrupt fallback page is treated like a missing one, so nothing is left to serve.
    const OwnedTable broken_fallback{{{"/index.html", "broken"}}};
    EXPECT_FALSE(resolve_request(broken_fallback.table(), "/"));
}

TEST(LookupAsset, DecodesValuesLargerThanItsBuffers) {
    // The standard fixes the output of mt19937 for a given seed, so the data is the same on every
    // run. Random letters carry about 4.7 bits each, so 200000 of them still take over 100 KB when
    // compressed.
    std::mt19937 random(7);
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + random() % 26);
    const OwnedTable assets{{{"/big.bin", brotli(bytes)}, {"/empty.txt", brotli("")}}};
    EXPECT_EQ(lookup_asset(assets.table(), "/big.bin"), bytes);
    // An empty file is present with no bytes. An absent result would not compare equal to "", so
    // the two cases stay distinct.
    EXPECT_EQ(lookup_asset(assets.table(), "/empty.txt"), "");
}

// Neither case nor slashes are adjusted here. The leading slash that resolve_request supplies for
// "ramos" must already be in a key given to lookup_asset.
TEST(LookupAsset, KeysCompareByteForByte) {
    const OwnedTable assets{{{"/index.html", brotli("x")}, {"/Index.html", brotli("y")}}};
    EXPECT_EQ(lookup_asset(assets.table(), "/index.html"), "x");
    EXPECT_EQ(lookup_asset(assets.table(), "/Index.html"), "y");
    EXPECT_FALSE(lookup_asset(assets.table(), "/INDEX.html"));
    EXPECT_FALSE(lookup_asset(assets.table(), "index.html"));
    EXPECT_FALSE(lookup_asset(assets.table(), "/index.html/"));
}

TEST(LookupAsset, EmptyTableHoldsNothing) {
    // A default-constructed table is valid input for both functions.
    const config::EmbeddedAssetTable empty;
    EXPECT_FALSE(lookup_asset(empty, "/index.html"));
    EXPECT_FALSE(resolve_request(empty, "/"));
}

}  // namespace
