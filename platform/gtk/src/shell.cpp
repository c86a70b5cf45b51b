// Building and running the shell: runtime creation, built-in command sets,
// plugin initialisation, the event loop and the exit path.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <exception>
#include <random>

#include "platform/app_commands.hpp"
#include "platform/command_sets.hpp"
#include "runtime.hpp"

namespace platform {
namespace {

// Builds the application in stages and runs it. build starts GTK, creates the Runtime, registers
// the built-in command sets and then those of the plugins; run opens the windows from inside the
// event loop and returns the exit code once quit has ended it. The Runtime holds the shared state,
// where hooks, saves and page scripts are collected for later use.
std::string random_token() {
    std::random_device device;
    std::string token;
    // The draws are joined as unpadded decimals, so the length varies: 7, 42, 0 and 19 would give
    // 742019.
    for (int i = 0; i < 4; ++i) token += std::to_string(device());
    return token;
}

// The native side writes no log: GLib, GTK and WebKit messages of this process are dropped.
void silence_logs() {
    // GLib allows the writer to be set only once per process, which limits build, the caller, to
    // one run as well.
    g_log_set_writer_func([](GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; },
                          nullptr, nullptr);
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
}

// GLib calls this from the main loop, not in signal context, so quit may run ordinary code such as
// the exit hooks.
gboolean on_terminate_signal(gpointer data) {
    static_cast<Runtime*>(data)->quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

// dispatcher_ reads context_, so context_ must stay declared before it. The event callback
// captures this, so the object must keep its address; Shell holds it by pointer and moves only
// that.
Runtime::Runtime(config::ApplicationContext context, SetupHook setup, bool automation)
    : context_(std::move(context)),
      setup_(std::move(setup)),
      dispatcher_(context_.capability),
      events_("main", [this](uint64_t handler, const nlohmann::json& event) { deliver_to_page(*this, handler, event); }),
      bridge_token_(random_token()),
      automation_(automation) {}

void Runtime::emit(const std::string& event, const nlohmann::json& payload) {
    // The event is copied because the task runs later, even when emit is called on the UI thread.
    post_to_ui([this, event, payload] { events_.emit(event, payload); });
}

void Runtime::post_to_ui(std::function<void()> task) {
    auto* heap_task = new std::function<void()>(std::move(task));
    // Adding a source is thread-safe, and sources of equal priority run in the order added. The
    // destroy callback frees the task even if the source is removed before it runs.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap_task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void Runtime::add_page_script(std::string source) { page_scripts_.push_back(std::move(source)); }

void Runtime::on_exit(std::function<void()> hook) { exit_hooks_.push_back(std::move(hook)); }

void Runtime::save_before_close(std::function<std::optional<std::string>()> save) {
    close_saves_.push_back(std::move(save));
}

std::optional<std::string> Runtime::save_unsaved_changes() {
    std::optional<std::string> failure;
    // Every save runs even after one fails, but the first error is kept: with results none, "disk
    // full", "no access" the caller gets "disk full".
    for (auto& save : close_saves_) {
        auto error = save();
        if (error && !failure) failure = std::move(error);
    }
    return failure;
}

void Runtime::open_windows() {
    for (const auto& window : context_.config.windows)
        if (window.create) create_main_window(*this, window);
    // An empty hook is skipped; one that returns false makes opening fail, after the windows are
    // created.
    if (setup_ && !setup_(*this)) throw WindowSetupError("the setup hook failed");
}

void Runtime::quit(int exit_code) {
    if (quitting_) return;
    // Set before the hooks run, so a hook or second signal that calls quit returns at once. The
    // first code wins: quit(101) followed by quit() still exits with 101.
    quitting_ = true;
    exit_code_ = exit_code;
    for (auto& hook : exit_hooks_) hook();
    gtk_main_quit();
}

Shell::Shell(std::unique_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {}
// Defaulted here because unique_ptr needs the complete Runtime type to delete it, and shell.hpp is
// included before that type is defined.
Shell::Shell(Shell&&) noexcept = default;
Shell::~Shell() = default;

int Shell::run() {
    struct Start {
        Runtime* runtime;
        std::exception_ptr error;
    } start{runtime_.get(), nullptr};
    // Opening the windows inside the loop gives gtk_main_quit a running loop to end on failure.
    // The exception is stored and rethrown after gtk_main, since it must not unwind through GLib's
    // C frames.
    g_idle_add(
        [](gpointer data) {
            auto* start = static_cast<Start*>(data);
            try {
                start->runtime->open_windows();
            } catch (...) {
                start->error = std::current_exception();
                gtk_main_quit();
            }
            return G_SOURCE_REMOVE;
        },
        &start);
    g_unix_signal_add(SIGTERM, on_terminate_signal, runtime_.get());
    g_unix_signal_add(SIGINT, on_terminate_signal, runtime_.get());
    gtk_main();
    if (start.error) std::rethrow_exception(start.error);
    return runtime_->exit_code();
}

ShellBuilder& ShellBuilder::plugin(Plugin plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

ShellBuilder& ShellBuilder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

ShellBuilder& ShellBuilder::command_line(std::vector<std::string> args) {
    // The first element is taken to be the program name: automation_requested searches from the
    // second.
    args_ = std::move(args);
    return *this;
}

ShellBuilder& ShellBuilder::automation_by_environment() {
    automation_by_environment_ = true;
    return *this;
}

Shell ShellBuilder::build(config::ApplicationContext context) {
    silence_logs();
    choose_page_painting();
    // Unlike gtk_init, this reports a missing display instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr)) throw ShellError("cannot open the display");

    // The setup hook is moved out, so the builder no longer holds it afterwards.
    auto runtime = std::make_unique<Runtime>(std::move(context), std::move(setup_), automation_requested(args_, automation_by_environment_));
    auto& dispatcher = runtime->dispatcher();
    dispatcher.add_set(path_command_set(*runtime));
    dispatcher.add_set(runtime->events().command_set());
    dispatcher.add_set(window_command_set(*runtime));
    dispatcher.add_set({"webview", {}});
    dispatcher.add_set(app_command_set(runtime->context()));
    dispatcher.add_set({"resources", {}});
    dispatcher.add_set({"image", {}});
    dispatcher.add_set({"menu", {}});

    for (auto& plugin : plugins_) {
        try {
            // Plugins may register hooks on the runtime here, before the windows exist.
            for (auto& set : plugin.initialise(*runtime)) dispatcher.add_set(std::move(set));
        } catch (const std::exception& error) {
            throw ShellError("plugin " + plugin.name + " failed to initialise: " + error.what());
        }
    }
    return Shell(std::move(runtime));
}

}  // namespace platform
