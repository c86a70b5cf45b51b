// Command set "opener": URLs and folders handed to the system's opener.
#include <glib.h>

#include <filesystem>

#include "command_arguments.hpp"
#include "platform/base_directories.hpp"
#include "platform/command_sets.hpp"
#include "platform/scopes.hpp"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Starts a program with an argument vector, found on PATH, without a shell.
void spawn_detached(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    GError* error = nullptr;
    // Without DO_NOT_REAP_CHILD GLib detaches the child, so no zombie is left.
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error)) {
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

std::vector<CommandSet> opener_commands(AppHandle& app, bool intercept_links) {
    if (intercept_links) app.add_page_script(link_interception_script);
    const fs::path app_data = app_data_dir(app.context().config.identifier);

    CommandSet set{"opener", {}};
    set.handlers["open_url"] = answering([](const CommandCall& call) {
        const std::string url = string_argument(call.args, "url");
        if (call.args.contains("with") && !call.args["with"].is_null()) {
            throw std::runtime_error("opening with a named program is not allowed: " + call.args["with"].dump());
        }
        if (!url_admitted(call.global_scope, url)) throw std::runtime_error("URL not allowed by the opener scope: " + url);
        spawn_detached({"xdg-open", url});
        return json(nullptr);
    });
    // The opener's scope lists URLs; a path passes only a "path" entry of it, so
    // with URL entries alone nothing is revealed.
    set.handlers["reveal_item_in_dir"] = answering([app_data](const CommandCall& call) {
        const char* name = call.args.contains("paths") ? "paths" : "path";
        std::vector<fs::path> folders;
        for (const auto& path : paths_argument(call.args, name)) {
            auto admitted = admitted_path(call.global_scope, app_data, path);
            if (!admitted) throw std::runtime_error("path not allowed by the opener scope: " + path);
            folders.push_back(admitted->parent_path());
        }
        for (const auto& folder : folders) spawn_detached({"xdg-open", folder.string()});
        return json(nullptr);
    });
    return {std::move(set)};
}

}  // namespace

Plugin opener_plugin(bool intercept_links) {
    return {"opener", [intercept_links](AppHandle& app) { return opener_commands(app, intercept_links); }};
}

}  // namespace platform
