// Built-in command set "path": folder names and lexical path operations.
#include <filesystem>

#include "command_arguments.hpp"
#include "platform/base_directories.hpp"
#include "platform/command_sets.hpp"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The size check keeps the root folder "/" from becoming an empty text.
std::string without_trailing_slash(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Works on the text alone: "." and ".." are folded without looking at the disk, so symlinks are
// not resolved. "a/b/.." first becomes "a/", then "a"; an empty path becomes ".".
std::string normalised(const std::string& text) {
    if (text.empty()) return ".";
    std::string out = without_trailing_slash(fs::path(text).lexically_normal().string());
    return out.empty() ? "." : out;
}

}  // namespace

// The handlers capture a copy of the identifier, not the AppHandle. Exceptions thrown in them
// become rejections through answering().
CommandSet path_command_set(AppHandle& app) {
    const std::string identifier = app.context().config.identifier;
    CommandSet set{"path", {}};
    auto& h = set.handlers;
    h["resolve_directory"] = answering([identifier](const CommandCall& call) {
        fs::path folder = resolve_base_directory(argument(call.args, "directory"), identifier);
        // The optional "path" is appended only when it is a non-empty text; anything else is
        // ignored.
        if (call.args.contains("path") && call.args["path"].is_string() && !call.args["path"].get<std::string>().empty()) {
            folder /= call.args["path"].get<std::string>();
        }
        return json(normalised(folder.string()));
    });
    // Joins like a shell path: every part is appended, separators folded.
    h["join"] = answering([](const CommandCall& call) {
        std::string joined;
        for (const auto& part : paths_argument(call.args, "paths")) {
            // Without this skip, a leading empty part could add a separator and make the result
            // absolute; ["", "a"] gives "a", not "/a".
            if (part.empty()) continue;
            if (!joined.empty()) joined += '/';
            joined += part;
        }
        return json(normalised(joined));
    });
    h["normalize"] = answering([](const CommandCall& call) { return json(normalised(string_argument(call.args, "path"))); });
    h["resolve"] = answering([](const CommandCall& call) {
        fs::path resolved = fs::current_path();
        // Unlike join, an absolute part discards what came before it: ["a", "/b", "c"] gives
        // "/b/c", whereas join gives "a/b/c". With no parts the result is the current folder.
        for (const auto& part : paths_argument(call.args, "paths")) resolved /= part;
        return json(normalised(resolved.string()));
    });
    h["is_absolute"] = answering([](const CommandCall& call) {
        return json(fs::path(string_argument(call.args, "path")).is_absolute());
    });
    h["basename"] = answering([](const CommandCall& call) {
        // Normalising first drops a trailing slash, which would otherwise leave an empty file
        // name: "a/b/" gives "b".
        std::string name = fs::path(normalised(string_argument(call.args, "path"))).filename().string();
        if (call.args.contains("ext") && call.args["ext"].is_string()) {
            std::string ext = call.args["ext"].get<std::string>();
            // The extension may come with or without its dot; "txt" and ".txt" act alike.
            if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
            // The name must be longer than the extension, so "a.txt" becomes "a" but a file called
            // just ".txt" keeps its name.
            if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
                name.resize(name.size() - ext.size());
            }
        }
        return json(name);
    });
    h["dirname"] = answering([](const CommandCall& call) {
        fs::path parent = fs::path(normalised(string_argument(call.args, "path"))).parent_path();
        // A single relative name such as "a" ends here. The root does not, because its parent path
        // is "/" itself.
        if (parent.empty()) throw std::runtime_error("path has no parent folder");
        return json(parent.string());
    });
    // The extension without its dot; empty when there is none.
    h["extname"] = answering([](const CommandCall& call) {
        // Only the last extension counts: "a.tar.gz" gives "gz". A name whose only dot is its
        // first character, like ".profile", has none.
        std::string ext = fs::path(normalised(string_argument(call.args, "path"))).extension().string();
        return json(ext.empty() ? ext : ext.substr(1));
    });
    return set;
}

}  // namespace platform
