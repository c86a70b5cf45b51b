/*
 * Builds the command sets for store files, file listing, paths and the opener, each as a set of
 * named handlers made from the application handle. Nearly all handlers go through one wrapper that
 * resolves with the returned value or rejects with the text of a thrown exception, so the argument
 * readers and scope checks simply throw. The store handlers share one engine, which an exit hook
 * flushes. The fs and opener handlers check the call's path or URL against a scope before they act
 * on it.
 */
#include "platform/data_commands.hpp"

#include <glib.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "platform/base_directories.hpp"
#include "platform/scopes.hpp"
#include "platform/store_engine.hpp"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Applies when a store is loaded without an autoSave option, and when that option is true.
constexpr std::chrono::milliseconds default_auto_save{100};

// A handler whose failures, thrown as exceptions, reach the page as their text.
template <typename Body>
CommandHandler answering(Body body) {
    // Only the body runs inside the try. Resolving comes after it, so an exception from resolve
    // itself is not followed by a reject for the same call.
    return [body = std::move(body)](const CommandCall& call, Responder responder) {
        json result;
        try {
            result = body(call);
        } catch (const std::exception& e) {
            responder.reject(e.what());
            return;
        }
        responder.resolve(std::move(result));
    };
}

// The result refers into args and must not outlive it. The check comes first because reading a
// missing key from a const json object is undefined.
const json& argument(const json& args, const char* name) {
    if (!args.is_object() || !args.contains(name)) {
        throw std::invalid_argument(std::string("missing argument \"") + name + "\"");
    }
    return args[name];
}

std::string string_argument(const json& args, const char* name) {
    const json& value = argument(args, name);
    if (!value.is_string()) throw std::invalid_argument(std::string("argument \"") + name + "\" must be a string");
    return value.get<std::string>();
}

// Accepts only a non-negative whole number: -1, 3.5 and "3" are all rejected.
uint64_t rid_argument(const json& args) {
    const json& value = argument(args, "rid");
    if (!value.is_number_unsigned()) throw std::invalid_argument("argument \"rid\" must be a resource id");
    return value.get<uint64_t>();
}

// A single string counts as a list of one, and an empty array gives an empty list. One item that
// is not a string fails the whole call.
std::vector<std::string> paths_argument(const json& args, const char* name) {
    const json& value = argument(args, name);
    std::vector<std::string> out;
    if (value.is_array()) {
        for (const auto& item : value) {
            if (!item.is_string()) throw std::invalid_argument(std::string("argument \"") + name + "\" must list texts");
            out.push_back(item.get<std::string>());
        }
    } else if (value.is_string()) {
        out.push_back(value.get<std::string>());
    } else {
        throw std::invalid_argument(std::string("argument \"") + name + "\" must list texts");
    }
    return out;
}

// An empty result means that saving by itself is off. A missing option or true gives 100 ms, false
// gives nothing, 0 gives 0 ms and 250.7 is cut to 250 ms; a negative number or a text throws.
std::optional<std::chrono::milliseconds> auto_save_option(const json& args) {
    if (!args.contains("options") || !args["options"].is_object() || !args["options"].contains("autoSave")) {
        return default_auto_save;
    }
    const json& value = args["options"]["autoSave"];
    if (value.is_boolean()) return value.get<bool>() ? std::optional(default_auto_save) : std::nullopt;
    if (value.is_number() && value.get<double>() >= 0) {
        return std::chrono::milliseconds(static_cast<int64_t>(value.get<double>()));
    }
    throw std::invalid_argument("option \"autoSave\" must be a number of milliseconds or a boolean");
}

// With both flags set each entry becomes a [key, value] pair; with one flag the list holds bare
// keys or bare values.
json entries_json(const StoreEntries& entries, bool keys, bool values) {
    json out = json::array();
    for (const auto& [key, value] : entries) {
        if (keys && values) out.push_back(json::array({key, *value}));
        else if (keys) out.push_back(key);
        else out.push_back(*value);
    }
    return out;
}

// The length check keeps the root: "/a//" becomes "/a", but "/" stays as it is.
std::string without_trailing_slash(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Works on the text alone and does not look at the disk, so symlinks are not resolved. "a/b/../c/"
// becomes "a/c", and an empty text becomes ".".
std::string normalised(const std::string& text) {
    if (text.empty()) return ".";
    std::string out = without_trailing_slash(fs::path(text).lexically_normal().string());
    return out.empty() ? "." : out;
}

// Starts a program with an argument vector, found on PATH, without a shell.
void spawn_detached(const std::vector<std::string>& command) {
    // The pointers borrow the strings of command, which outlives the call, and the list has to end
    // with a null pointer.
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    GError* error = nullptr;
    // Without DO_NOT_REAP_CHILD GLib detaches the child, so no zombie is left.
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error)) {
        // The text is copied into the message before the error that owns it is freed. Only a
        // failure to start is reported; the program's later exit status is not seen.
        std::string message = "cannot start " + command.front() + ": " + error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
}

// Opens external links through the opener: left to the page when the page
// handled the click itself, for other buttons and with Meta or Alt held.
constexpr const char* link_interception_script = R"js((() => {
  const opened = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!anchor || !anchor.href) return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    if (!opened.includes(anchor.protocol)) return;
    const bridge = window.__ZELBORA__;
    if (!bridge) return;
    event.preventDefault();
    bridge.invoke('plugin:opener|open_url', { url: anchor.href }).catch(() => {});
  });
})();
)js";

std::vector<CommandSet> store_commands(AppHandle& app) {
    // The handlers and the exit hook each hold a share of the engine, so it lives as long as the
    // last of them.
    auto engine = std::make_shared<StoreEngine>(app_data_dir(app.context().config.identifier));
    app.on_exit([engine] { engine->flush_all(); });

    CommandSet set{"store", {}};
    auto& h = set.handlers;
    // Answers with the resource id that the other commands expect as "rid".
    h["load"] = answering([engine](const CommandCall& call) {
        return json(engine->load(string_argument(call.args, "path"), auto_save_option(call.args)));
    });
    h["get_store"] = answering([engine](const CommandCall& call) {
        auto rid = engine->find(string_argument(call.args, "path"));
        return rid ? json(*rid) : json(nullptr);
    });
    // Answers a pair of value and found flag, so that a stored null, [null, true], can be told
    // from a missing key, [null, false]. Moving the value out does not clear the optional, so the
    // flag stays right.
    h["get"] = answering([engine](const CommandCall& call) {
        auto value = engine->get(rid_argument(call.args), string_argument(call.args, "key"));
        return json::array({value ? std::move(*value) : json(nullptr), value.has_value()});
    });
    h["set"] = answering([engine](const CommandCall& call) {
        // A call without a value stores null and does not fail.
        json value = call.args.contains("value") ? call.args["value"] : json(nullptr);
        engine->set(rid_argument(call.args), string_argument(call.args, "key"), std::move(value));
        return json(nullptr);
    });
    h["has"] = answering([engine](const CommandCall& call) {
        return json(engine->has(rid_argument(call.args), string_argument(call.args, "key")));
    });
    h["delete"] = answering([engine](const CommandCall& call) {
        return json(engine->remove(rid_argument(call.args), string_argument(call.args, "key")));
    });
    // Stores here have no defaults, so resetting one empties it like clear.
    for (const char* name : {"clear", "reset"}) {
        h[name] = answering([engine](const CommandCall& call) {
            engine->clear(rid_argument(call.args));
            return json(nullptr);
        });
    }
    h["keys"] = answering([engine](const CommandCall& call) {
        return entries_json(engine->entries(rid_argument(call.args)), true, false);
    });
    h["values"] = answering([engine](const CommandCall& call) {
        return entries_json(engine->entries(rid_argument(call.args)), false, true);
    });
    h["entries"] = answering([engine](const CommandCall& call) {
        return entries_json(engine->entries(rid_argument(call.args)), true, true);
    });
    h["length"] = answering([engine](const CommandCall& call) { return json(engine->length(rid_argument(call.args))); });
    h["reload"] = answering([engine](const CommandCall& call) {
        engine->reload(rid_argument(call.args));
        return json(nullptr);
    });
    // Does not use the wrapper, because the outcome arrives later through the callback. The catch
    // handles what is thrown before that, such as a missing rid, and the callback turns an error
    // text into a reject.
    h["save"] = [engine](const CommandCall& call, Responder responder) {
        try {
            engine->save(rid_argument(call.args), [responder](std::optional<std::string> error) {
                if (error) responder.reject(*error);
                else responder.resolve(nullptr);
            });
        } catch (const std::exception& e) {
            responder.reject(e.what());
        }
    };
    return {std::move(set)};
}

json directory_listing(const fs::path& folder) {
    json out = json::array();
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Reads the status of the entry itself, not of a link's target, so a link to a folder is
        // listed with isSymlink true and isDirectory false.
        const fs::file_status own = entry.symlink_status();
        out.push_back({{"name", entry.path().filename().string()},
                       {"isDirectory", fs::is_directory(own)},
                       {"isFile", fs::is_regular_file(own)},
                       {"isSymlink", fs::is_symlink(own)}});
    }
    return out;
}

// A folder's size is the total of the regular files below it; symlinks are not
// followed, so nothing outside the folder is counted.
uint64_t size_of(const fs::path& path) {
    // Anything that is not a folder is measured directly, and a missing path throws, which the
    // page receives as a rejection.
    if (!fs::is_directory(path)) return fs::file_size(path);
    uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
        // is_regular_file follows links, so a link to a file would pass it; the second test leaves
        // it out. Links to folders are not entered, which is the iterator's default.
        if (entry.is_regular_file() && !entry.is_symlink()) total += entry.file_size();
    }
    return total;
}

std::vector<CommandSet> fs_commands(AppHandle& app) {
    const fs::path app_data = app_data_dir(app.context().config.identifier);
    // Shared by both fs commands. They work on the path that the scope check returned, not on the
    // text from the page, and a refused path throws before the disk is read.
    auto scoped_path = [app_data](const CommandCall& call) {
        const std::string path = string_argument(call.args, "path");
        auto admitted = admitted_path(call.scope, app_data, path);
        if (!admitted) throw std::runtime_error("forbidden path: " + path);
        return *admitted;
    };
    CommandSet set{"fs", {}};
    set.handlers["read_dir"] =
        answering([scoped_path](const CommandCall& call) { return directory_listing(scoped_path(call)); });
    set.handlers["size"] = answering([scoped_path](const CommandCall& call) { return json(size_of(scoped_path(call))); });
    return {std::move(set)};
}

std::vector<CommandSet> opener_commands(AppHandle& app, bool intercept_links) {
    if (intercept_links) app.add_page_script(link_interception_script);
    const fs::path app_data = app_data_dir(app.context().config.identifier);

    CommandSet set{"opener", {}};
    set.handlers["open_url"] = answering([](const CommandCall& call) {
        const std::string url = string_argument(call.args, "url");
        // A "with" that is absent or null goes on to the scope check. Any other value is refused
        // before the URL is looked at.
        if (call.args.contains("with") && !call.args["with"].is_null()) {
            throw std::runtime_error("opening with a named program is not allowed: " + call.args["with"].dump());
        }
        if (!url_admitted(call.global_scope, url)) throw std::runtime_error("URL not allowed by the opener scope: " + url);
        // The URL is one element of the argument vector, so characters that are special to a shell
        // are not interpreted.
        spawn_detached({"xdg-open", url});
        return json(nullptr);
    });
    // The opener's scope lists URLs; a path passes only a "path" entry of it, so
    // with URL entries alone nothing is revealed.
    set.handlers["reveal_item_in_dir"] = answering([app_data](const CommandCall& call) {
        const char* name = call.args.contains("paths") ? "paths" : "path";
        // The folders are collected first and opened only after every path has passed, so one
        // refused path means that nothing is opened.
        std::vector<fs::path> folders;
        for (const auto& path : paths_argument(call.args, name)) {
            auto admitted = admitted_path(call.global_scope, app_data, path);
            if (!admitted) throw std::runtime_error("path not allowed by the opener scope: " + path);
            // What gets opened is the folder that contains the item: /a/b.txt opens /a.
            folders.push_back(admitted->parent_path());
        }
        for (const auto& folder : folders) spawn_detached({"xdg-open", folder.string()});
        return json(nullptr);
    });
    return {std::move(set)};
}

}  // namespace

Plugin store_plugin() { return {"store", store_commands}; }

Plugin fs_plugin() { return {"fs", fs_commands}; }

Plugin opener_plugin(bool intercept_links) {
    // The flag is captured by value, because the set is built later, when the plugin is given its
    // application handle.
    return {"opener", [intercept_links](AppHandle& app) { return opener_commands(app, intercept_links); }};
}

CommandSet path_command_set(AppHandle& app) {
    // A copy, so that the handler needs neither the application handle nor its context when it is
    // called later.
    const std::string identifier = app.context().config.identifier;
    CommandSet set{"path", {}};
    auto& h = set.handlers;
    h["resolve_directory"] = answering([identifier](const CommandCall& call) {
        fs::path folder = resolve_base_directory(argument(call.args, "directory"), identifier);
        if (call.args.contains("path") && call.args["path"].is_string() && !call.args["path"].get<std::string>().empty()) {
            folder /= call.args["path"].get<std::string>();
        }
        return json(normalised(folder.string()));
    });
    // Joins like a shell path: every part is appended, separators folded.
    h["join"] = answering([](const CommandCall& call) {
        std::string joined;
        for (const auto& part : paths_argument(call.args, "paths")) {
            if (part.empty()) continue;
            if (!joined.empty()) joined += '/';
            joined += part;
        }
        return json(normalised(joined));
    });
    h["normalize"] = answering([](const CommandCall& call) { return json(normalised(string_argument(call.args, "path"))); });
    // Starts at the current folder and, unlike join, lets an absolute part replace all that came
    // before it: "a", "/b", "c" gives "/b/c", where join gives "a/b/c".
    h["resolve"] = answering([](const CommandCall& call) {
        fs::path resolved = fs::current_path();
        for (const auto& part : paths_argument(call.args, "paths")) resolved /= part;
        return json(normalised(resolved.string()));
    });
    h["is_absolute"] = answering([](const CommandCall& call) {
        return json(fs::path(string_argument(call.args, "path")).is_absolute());
    });
    h["basename"] = answering([](const CommandCall& call) {
        // Normalising first drops a trailing slash, so "/a/b/" gives "b" and not an empty name.
        std::string name = fs::path(normalised(string_argument(call.args, "path"))).filename().string();
        if (call.args.contains("ext") && call.args["ext"].is_string()) {
            std::string ext = call.args["ext"].get<std::string>();
            // The extension may come with or without its dot: "txt" and ".txt" both turn
            // "notes.txt" into "notes". The name has to be longer than the extension, so a file
            // called ".txt" keeps its name.
            if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
            if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
                name.resize(name.size() - ext.size());
            }
        }
        return json(name);
    });
    h["dirname"] = answering([](const CommandCall& call) {
        // "/a/b" gives "/a" and the root gives itself, but a bare name such as "b" has an empty
        // parent and is rejected.
        fs::path parent = fs::path(normalised(string_argument(call.args, "path"))).parent_path();
        if (parent.empty()) throw std::runtime_error("path has no parent folder");
        return json(parent.string());
    });
    // The extension without its dot; empty when there is none.
    h["extname"] = answering([](const CommandCall& call) {
        // Only the last extension counts, so "a.tar.gz" gives "gz". A name whose only dot comes
        // first, such as ".profile", has none.
        std::string ext = fs::path(normalised(string_argument(call.args, "path"))).extension().string();
        return json(ext.empty() ? ext : ext.substr(1));
    });
    return set;
}

}  // namespace platform
