/*
 * Maps the extension of a key's last path segment to a media type through a fixed table, with a
 * generic binary type for the rest.
 */
#include "platform/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace platform {

std::string content_type_for(std::string_view key) {
    // Suffixes carry their dot and must be lower-case, since the key's extension is lowered before
    // the comparison. The array size has to follow the number of rows: too many rows do not
    // compile, too few leave empty pairs.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".wasm", "application/wasm"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
        {".map", "application/json"},
    }};
    // The name is cut out first so that a dot in a folder does not count: "/v1.2/readme" has no
    // extension.
    const auto slash = key.rfind('/');
    const auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string extension(name.substr(dot));
        // "/img/A.PNG" gives ".png" here. Taking unsigned char matters because tolower is
        // undefined for negative values other than EOF.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const auto& [suffix, type] : types)
            if (suffix == extension) return std::string(type);
    }
    // "/LOGO-LICENSE" and other files without a known extension.
    return "application/octet-stream";
}

}  // namespace platform
