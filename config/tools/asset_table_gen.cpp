// Build step: turns the front-end build folder into the embedded asset table.
//
//   asset_table_gen <front-end build folder> <output folder>
//
// Writes asset_blob.bin (every compressed file, back to back), asset_blob.S
// (embeds the blob with .incbin, so megabytes of data cost no compile time) and
// asset_table_data.cpp (table key, displacement pairs, entries, script hashes
// and the content-security policy).
// The same folder always gives the same three files.
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/perfect_hash.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int brotli_quality = 9;
constexpr int brotli_window_bits = 22;

struct Asset {
    std::string key;  // "/_app/env.js"
    std::string compressed;
    std::string script_hash;  // empty unless the file is a script
    std::vector<std::string> inline_script_hashes;  // of a page's scripts written into it
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void write_file(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string compress(const std::string& bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    size_t size = out.size();
    if (!BrotliEncoderCompress(brotli_quality, brotli_window_bits, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        throw std::runtime_error("Brotli compression failed");
    out.resize(size);
    return out;
}

// "'sha256-" + base64 of the digest + "'", the form a content-security policy takes.
std::string script_hash(const std::string& bytes) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()),
                      static_cast<gssize>(bytes.size()));
    guint8 digest[32];
    gsize digest_size = sizeof digest;
    g_checksum_get_digest(checksum, digest, &digest_size);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, digest_size);
    std::string text = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return text;
}

// The text of each script element without a src in a page, as the policy hashes it.
std::vector<std::string> inline_scripts(const std::string& html) {
    std::vector<std::string> scripts;
    for (size_t at = html.find("<script"); at != std::string::npos; at = html.find("<script", at)) {
        const size_t tag_end = html.find('>', at);
        const size_t close = tag_end == std::string::npos ? tag_end : html.find("</script", tag_end);
        if (close == std::string::npos) break;
        const std::string_view tag(html.data() + at, tag_end - at);
        if (tag.find(" src=") == std::string_view::npos) scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
        at = close;
    }
    return scripts;
}

// The text of the string literal after `name` in the public settings script the
// build writes (export const env={NAME:"...",...}); nullopt when it has none.
std::optional<std::string> setting(const std::string& script, const std::string& name) {
    size_t at = script.find(name + ":");
    if (at == std::string::npos) at = script.find("\"" + name + "\":");
    if (at == std::string::npos) return std::nullopt;
    const size_t open = script.find('"', script.find(':', at));
    size_t close = open == std::string::npos ? script.size() : open + 1;
    while (close < script.size() && script[close] != '"') close += script[close] == '\\' ? 2 : 1;
    if (close >= script.size()) throw std::runtime_error("cannot read the setting " + name + " of the public settings");
    const nlohmann::json text = nlohmann::json::parse(script.substr(open, close + 1 - open), nullptr, false);
    if (!text.is_string()) throw std::runtime_error("cannot read the setting " + name + " of the public settings");
    return text.get<std::string>();
}

// The scheme, host and port of the backend the build talks to (PUBLIC_SUPABASE_URL
// in the public settings the build wrote to /_app/env.js); empty without one.
std::string backend_origin(const fs::path& root) {
    const fs::path settings = root / "_app/env.js";
    if (!fs::exists(settings)) return "";
    const std::optional<std::string> url = setting(read_file(settings), "PUBLIC_SUPABASE_URL");
    if (!url || url->empty()) return "";
    GUri* uri = g_uri_parse(url->c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri || !g_uri_get_host(uri) || !*g_uri_get_host(uri)) {
        if (uri) g_uri_unref(uri);
        throw std::runtime_error("the backend address in " + settings.string() + " is not a URL: " + *url);
    }
    std::string origin = std::string(g_uri_get_scheme(uri)) + "://" + g_uri_get_host(uri);
    if (g_uri_get_port(uri) > 0) origin += ":" + std::to_string(g_uri_get_port(uri));
    g_uri_unref(uri);
    return origin;
}

// Scripts only from the app's files and its pages' own inline scripts (WebAssembly
// compiled in the solver's worker), connections only to the app and its backend,
// no plug-ins, frames or base address.
std::string content_security_policy(const std::vector<Asset>& assets, const std::string& backend) {
    std::vector<std::string> hashes;
    for (const auto& asset : assets)
        for (const auto& hash : asset.inline_script_hashes)
            if (std::find(hashes.begin(), hashes.end(), hash) == hashes.end()) hashes.push_back(hash);
    std::string script_sources = "'self' 'wasm-unsafe-eval'";
    for (const auto& hash : hashes) script_sources += " " + hash;
    return "default-src 'self'; script-src " + script_sources +
           "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'" +
           (backend.empty() ? "" : " " + backend) +
           "; worker-src 'self'; object-src 'none'; base-uri 'none'; frame-src 'none'";
}

std::vector<Asset> collect_assets(const fs::path& root) {
    std::vector<Asset> assets;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) continue;
        const std::string bytes = read_file(item.path());
        Asset asset;
        asset.key = "/" + item.path().lexically_relative(root).generic_string();
        asset.compressed = compress(bytes);
        if (asset.key.ends_with(".js")) asset.script_hash = script_hash(bytes);
        if (asset.key.ends_with(".html"))
            for (const auto& script : inline_scripts(bytes)) asset.inline_script_hashes.push_back(script_hash(script));
        assets.push_back(std::move(asset));
    }
    std::sort(assets.begin(), assets.end(),
              [](const Asset& a, const Asset& b) { return a.key < b.key; });
    return assets;
}

// A C++ string literal for arbitrary bytes.
std::string cpp_literal(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string table_source(const std::vector<Asset>& assets, const config::PerfectHashLayout& layout,
                         const std::vector<size_t>& offsets, size_t blob_size, const std::string& policy) {
    std::ostringstream out;
    out << "// Generated by asset_table_gen from the front-end build folder; do not edit.\n"
           "#include <cstdint>\n\n"
           "#include \"config/asset_table.hpp\"\n\n";
    if (blob_size > 0)
        out << "extern \"C\" const std::uint8_t zelbora_asset_blob[" << blob_size
            << "] __attribute__((visibility(\"hidden\")));\n\n";
    out << "namespace config {\nnamespace {\n\n";

    if (!layout.displacements.empty()) {
        out << "constinit const DisplacementPair displacements[] = {\n";
        for (const auto& pair : layout.displacements)
            out << "    {" << pair.d1 << "u, " << pair.d2 << "u},\n";
        out << "};\n\n";
    }
    if (!assets.empty()) {
        out << "constinit const AssetEntry entries[] = {\n";
        for (size_t entry = 0; entry < layout.key_at_entry.size(); ++entry) {
            const Asset& asset = assets[layout.key_at_entry[entry]];
            out << "    {" << cpp_literal(asset.key) << ", {zelbora_asset_blob + " << offsets[entry]
                << ", " << asset.compressed.size() << "}},\n";
        }
        out << "};\n\n";
    }
    const bool has_scripts = std::any_of(assets.begin(), assets.end(),
                                         [](const Asset& a) { return !a.script_hash.empty(); });
    if (has_scripts) {
        out << "constinit const ScriptHash script_hashes[] = {\n";
        for (const auto& asset : assets)
            if (!asset.script_hash.empty())
                out << "    {HashKind::script, " << cpp_literal(asset.script_hash) << "},\n";
        out << "};\n\n";
    }

    out << "}  // namespace\n\n"
           "EmbeddedAssetTable embedded_asset_table() {\n"
           "    return {0x"
        << std::hex << layout.table_key << std::dec << "ULL, "
        << (layout.displacements.empty() ? "{}" : "displacements") << ", "
        << (assets.empty() ? "{}" : "entries") << ", " << (has_scripts ? "script_hashes" : "{}") << ",\n            "
        << cpp_literal(policy) << "};\n}\n\n}  // namespace config\n";
    return std::move(out).str();
}

std::string assembler_source(const fs::path& blob) {
    std::string path;
    for (const char c : blob.string()) {
        if (c == '"' || c == '\\') path += '\\';
        path += c;
    }
    return "/* Generated by asset_table_gen; do not edit. */\n"
           "    .section .rodata.zelbora_asset_blob,\"a\",@progbits\n"
           "    .globl zelbora_asset_blob\n"
           "    .hidden zelbora_asset_blob\n"
           "    .type zelbora_asset_blob, @object\n"
           "    .balign 16\n"
           "zelbora_asset_blob:\n"
           "    .incbin \"" + path + "\"\n"
           "    .size zelbora_asset_blob, . - zelbora_asset_blob\n"
           "    .section .note.GNU-stack,\"\",@progbits\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: asset_table_gen <front-end build folder> <output folder>\n";
        return 2;
    }
    try {
        const fs::path input = argv[1];
        const fs::path output = fs::absolute(argv[2]);
        if (!fs::is_directory(input)) throw std::runtime_error("not a folder: " + input.string());
        fs::create_directories(output);

        const std::vector<Asset> assets = collect_assets(input);
        std::vector<std::string> keys;
        for (const auto& asset : assets) keys.push_back(asset.key);
        const config::PerfectHashLayout layout = config::build_perfect_hash(keys);

        std::string blob;
        std::vector<size_t> offsets;
        for (const size_t index : layout.key_at_entry) {
            offsets.push_back(blob.size());
            blob += assets[index].compressed;
        }

        const fs::path blob_path = output / "asset_blob.bin";
        write_file(blob_path, blob);
        write_file(output / "asset_blob.S", assembler_source(blob_path));
        write_file(output / "asset_table_data.cpp",
                   table_source(assets, layout, offsets, blob.size(),
                                content_security_policy(assets, backend_origin(input))));
    } catch (const std::exception& error) {
        std::cerr << "asset_table_gen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
