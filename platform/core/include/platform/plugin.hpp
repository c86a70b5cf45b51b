#pragma once
// The narrow interface between the shell core and what plugs into it: command
// sets, plugins and the services of the running application they may use.
// Nothing here touches GTK.
//
// In the top frame of the app's own pages the shell's bridge offers
// window.__ZELBORA__.invoke(cmd, args), which returns a promise of the
// command's result or rejects with its error text;
// page scripts added by plugins call commands through it. Its
// window.__ZELBORA__.listen(event, handler) resolves to an unlisten function and
// calls handler({event, id, payload}) for every event raised by emit.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/application_context.hpp"

namespace platform {

// A command call as it reaches its command set, after the access check admitted it.
struct CommandCall {
    std::string key;           // "plugin:store|set", as the page sent it
    std::string set;           // "store"
    std::string command;       // "set"
    nlohmann::json args;       // the page's argument object
    std::string window_label;  // "main"
    const config::CommandScope* scope = nullptr;         // the matching grant's scope, if any
    const config::CommandScope* global_scope = nullptr;  // the set's global scope, if any
};

// Answers one call exactly once. Either function may be called from any thread;
// the dispatcher delivers the answer to the page on the UI thread. A rejection
// reaches the page as the error text itself.
struct Responder {
    std::function<void(nlohmann::json)> resolve;
    std::function<void(std::string)> reject;
};

// Handlers are called on the UI thread, in the order the calls arrived. A handler
// whose work is slow hands it to another thread and answers later. The call is
// the handler's own: it may move values out of the arguments.
using CommandHandler = std::function<void(CommandCall&, Responder)>;

struct CommandSet {
    std::string name;  // "store", "window", ... (the part between "plugin:" and "|")
    std::map<std::string, CommandHandler> handlers;  // by command name
};

// Services of the running application.
class AppHandle {
public:
    virtual ~AppHandle() = default;
    virtual const config::ApplicationContext& context() const = 0;
    // Raises an event to every page and every native listener. Safe from any thread.
    virtual void emit(const std::string& event, const nlohmann::json& payload) = 0;
    // Runs a task on the UI thread. Safe from any thread.
    virtual void post_to_ui(std::function<void()> task) = 0;
    // Adds a script run at document start in every page (must be called during
    // plugin initialisation, before the window exists).
    virtual void add_page_script(std::string source) = 0;
    // Called on the UI thread when the last window has closed, before the process
    // exits, and on SIGTERM/SIGINT. Hooks run in registration order.
    virtual void on_exit(std::function<void()> hook) = 0;
    // Called on the UI thread when the user closes the window: writes what is not
    // saved yet and returns the error when some change could not be written
    // (nullopt: nothing is left unsaved). The window closes once no save reports
    // an error, or when the user chooses to close without the changes.
    virtual void save_before_close(std::function<std::optional<std::string>()> save) = 0;
};

struct Plugin {
    std::string name;  // "single-instance", "deep-link", "store", "fs", "opener"
    // Called once, in registration order, when the shell is built and before any
    // window exists; returns the command sets the plugin offers.
    std::function<std::vector<CommandSet>(AppHandle&)> initialise;
};

// The per-user application-data folder: the XDG data folder joined with the
// application identifier. Tests point XDG_DATA_HOME at a fresh folder.
inline std::filesystem::path app_data_dir(const std::string& identifier) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : "/") / ".local" / "share";
    }
    return base / identifier;
}

}  // namespace platform
