/*
 * Checks that the content type follows from the extension of an asset's key, with
 * application/octet-stream as the fallback.
 */
#include "platform/content_type.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ContentType, ByExtension) {
    // Case is ignored, as /logo.SVG shows. LOGO-LICENSE has no extension, and in /a.dir/file the
    // dot belongs to a directory, so both get the fallback. The text types name their charset;
    // JSON and SVG do not.
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/_app/immutable/entry/start.B1.js", "text/javascript; charset=utf-8"},
        {"/worker.mjs", "text/javascript; charset=utf-8"},
        {"/_app/immutable/workers/assets/solver.A2.wasm", "application/wasm"},
        {"/_app/immutable/assets/0.C3.css", "text/css; charset=utf-8"},
        {"/_app/version.json", "application/json"},
        {"/logo.SVG", "image/svg+xml"},
        {"/screenshots/ramos.png", "image/png"},
        {"/_app/immutable/assets/KaTeX_Main-Regular.woff2", "font/woff2"},
        {"/_app/immutable/assets/KaTeX_Main-Regular.woff", "font/woff"},
        {"/_app/immutable/assets/KaTeX_Main-Regular.ttf", "font/ttf"},
        {"/robots.txt", "text/plain; charset=utf-8"},
        {"/LOGO-LICENSE", "application/octet-stream"},
        {"/a.dir/file", "application/octet-stream"},
    };
    for (const auto& [key, type] : cases) EXPECT_EQ(content_type_for(key), type) << key;
}

}  // namespace
}  // namespace platform
