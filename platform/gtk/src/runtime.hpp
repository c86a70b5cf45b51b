#pragma once
// The running shell on GTK: the application handle the plugins see, and the
// state the backend files share. UI thread only unless a member says otherwise.
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatcher.hpp"
#include "platform/event_hub.hpp"
#include "platform/page_crash_policy.hpp"
#include "platform/painting.hpp"
#include "platform/plugin.hpp"
#include "platform/shell.hpp"

namespace platform {

struct MainWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    std::string start_url;      // the app's start page, loaded first and after a page-process end
    std::string committed_url;  // address of the page now shown
    std::vector<std::string> expected_downloads;  // offered by an app page, not yet started
    // The last primary-button press on the web view, for moving the window.
    guint press_button = 0;
    gint press_x_root = 0;
    gint press_y_root = 0;
    guint32 press_time = 0;
    bool minimized = false;
    bool maximized = false;
    bool focused = false;
};

class Runtime final : public AppHandle {
public:
    Runtime(config::ApplicationContext context, SetupHook setup, bool automation);

    const config::ApplicationContext& context() const override { return context_; }
    void emit(const std::string& event, const nlohmann::json& payload) override;
    void post_to_ui(std::function<void()> task) override;
    void add_page_script(std::string source) override;
    void on_exit(std::function<void()> hook) override;
    void save_before_close(std::function<std::optional<std::string>()> save) override;

    CommandDispatcher& dispatcher() { return dispatcher_; }
    EventHub& events() { return events_; }
    const std::vector<std::string>& page_scripts() const { return page_scripts_; }
    const std::string& bridge_token() const { return bridge_token_; }
    bool automation() const { return automation_; }
    MainWindow& main_window() { return main_window_; }
    bool has_window() const { return main_window_.window != nullptr; }
    PageCrashPolicy& page_crash_policy() { return page_crash_policy_; }

    // Opens the configured windows and calls the setup hook; throws WindowSetupError.
    void open_windows();
    // Runs every save registered for closing the window: the first error, or
    // nullopt when nothing is left unsaved.
    std::optional<std::string> save_unsaved_changes();
    // Runs the exit hooks once, then ends the event loop; run() then returns exit_code.
    void quit(int exit_code = 0);
    int exit_code() const { return exit_code_; }

private:
    config::ApplicationContext context_;
    SetupHook setup_;
    CommandDispatcher dispatcher_;
    EventHub events_;
    std::vector<std::string> page_scripts_;
    std::vector<std::function<void()>> exit_hooks_;
    std::vector<std::function<std::optional<std::string>()>> close_saves_;
    std::string bridge_token_;
    bool automation_;
    bool quitting_ = false;
    int exit_code_ = 0;
    PageCrashPolicy page_crash_policy_;
    MainWindow main_window_;
};

// window.cpp
void create_main_window(Runtime& runtime, const config::WindowConfig& config);
CommandSet window_command_set(Runtime& runtime);

// navigation.cpp: keeps the main view on the app's own pages.
void install_navigation_policy(Runtime& runtime, WebKitWebView* view);

// downloads.cpp: saves the files that the navigation policy expects, cancels any other download.
void install_downloads(Runtime& runtime, WebKitWebContext* context);

// close_guard.cpp: closing the window while changes cannot be saved tries
// again, then asks before dropping them.
void install_close_guard(Runtime& runtime, GtkWindow* window);

// page_process.cpp: reloads the start page when the page process ends.
void install_page_process_watch(Runtime& runtime, WebKitWebView* view);

// asset_scheme.cpp: serves the embedded front end under app://localhost/.
void register_asset_scheme(WebKitWebContext* context, const config::EmbeddedAssetTable& assets);

// script_bridge.cpp: the page scripts and the message handler behind window.__ZELBORA__.
void install_page_bridge(Runtime& runtime, WebKitUserContentManager* content);

// events.cpp: hands an event to a page handler.
void deliver_to_page(Runtime& runtime, uint64_t handler, const nlohmann::json& event);
// JSON text safe to place in a script: ASCII only, invalid UTF-8 replaced.
std::string script_json(const nlohmann::json& value);

// automation.cpp: WebDriver control, only with the command-line flag --automation,
// or with ZELBORA_AUTOMATION=1 when by_environment.
bool automation_requested(const std::vector<std::string>& args, bool by_environment);
void enable_automation(Runtime& runtime, WebKitWebContext* context);

}  // namespace platform
