#pragma once
// The shell: built from plugins, a setup hook and the application context, it
// opens the configured windows on GTK and WebKitGTK, serves the embedded front
// end and dispatches the pages' command calls.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/application_context.hpp"
#include "platform/plugin.hpp"

namespace platform {

// Building the shell failed: no window runtime, or a plugin failed to initialise.
struct ShellError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Opening the configured windows failed once the event loop was ready.
struct WindowSetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Called once after the configured windows exist; false fails the start.
using SetupHook = std::function<bool(AppHandle&)>;

class Runtime;

class Shell {
public:
    explicit Shell(std::unique_ptr<Runtime> runtime);
    Shell(Shell&&) noexcept;
    ~Shell();

    // Runs the event loop on this thread. When the loop is ready it opens every
    // configured window marked for creation, then calls the setup hook. Returns
    // the loop's exit code: 0 once the last window has closed, 101 when the page
    // process ended twice in a short time; throws WindowSetupError.
    int run();

private:
    std::unique_ptr<Runtime> runtime_;
};

class ShellBuilder {
public:
    // Plugins are initialised in the order they are added.
    ShellBuilder& plugin(Plugin plugin);
    ShellBuilder& setup(SetupHook hook);
    // The program's arguments as main received them, the executable first.
    // "--automation" among them allows WebDriver control.
    ShellBuilder& command_line(std::vector<std::string> args);
    // For the end-to-end test program only: ZELBORA_AUTOMATION=1 in the
    // environment allows WebDriver control too, without the flag.
    ShellBuilder& automation_by_environment();

    // Creates the window runtime on this thread, registers the built-in command
    // sets (path, event, window, webview, app, resources, image, menu) and
    // initialises the plugins. Throws ShellError.
    Shell build(config::ApplicationContext context);

private:
    std::vector<Plugin> plugins_;
    SetupHook setup_;
    std::vector<std::string> args_;
    bool automation_by_environment_ = false;
};

}  // namespace platform
