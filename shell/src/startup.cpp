#include "zelbora/startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "config/application_context.hpp"
#include "config/asset_table.hpp"
#include "platform/command_sets.hpp"
#include "platform/shell.hpp"
#include "platform/single_instance.hpp"

namespace zelbora {
namespace {

constexpr size_t context_thread_stack = 8 * 1024 * 1024;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(101);
}

struct ContextJob {
    config::EmbeddedAssetTable assets;
    std::optional<config::ApplicationContext> context;
};

void* build_context(void* data) {
    auto& job = *static_cast<ContextJob*>(data);
    try {
        job.context = config::build_application_context(job.assets);
    } catch (...) {
        // Reported by the main thread.
    }
    return nullptr;
}

// The generated context is large: it is built on its own thread with an 8 MiB
// stack, which the main thread joins at once.
config::ApplicationContext build_context_on_large_stack(config::EmbeddedAssetTable assets) {
    ContextJob job{assets, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_thread_stack);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, build_context, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0) fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
    pthread_setname_np(thread, "gen-context");
    pthread_join(thread, nullptr);
    if (!job.context) fail("building the generated application context failed fatally");
    return std::move(*job.context);
}

}  // namespace

void handle_second_instance(platform::AppHandle& app, std::vector<std::string> args, std::string cwd) {
    platform::apply_deep_link_rule(app, args);
    // A sign-in callback reaches the pages even when it came with further arguments.
    for (const std::string& arg : args) {
        if (arg.starts_with("zelbora://")) {
            app.emit("deep-link-received", arg);
            break;
        }
    }
    // The window stays as it is: not shown, restored or focused.
    (void)cwd;
}

void run(std::vector<std::string> args, Build build) {
    // A fatal error anywhere, also inside an event-loop callback, ends the program like a failed start.
    std::set_terminate([] {
        std::string reason = "unknown";
        if (const auto error = std::current_exception()) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reason = e.what();
            } catch (...) {
            }
        }
        std::fprintf(stderr, "fatal error: %s\n", reason.c_str());
        std::_Exit(101);
    });

    platform::ShellBuilder builder;
    builder.command_line(args)
        .plugin(platform::single_instance_plugin(handle_second_instance, args))
        .plugin(platform::deep_link_plugin(args))
        .plugin(platform::store_plugin())
        .plugin(platform::fs_plugin())
        .plugin(platform::opener_plugin(true));
    builder.setup([](platform::AppHandle&) { return true; });
    if (build == Build::end_to_end_tests) builder.automation_by_environment();

    const config::EmbeddedAssetTable assets = config::embedded_asset_table();
    config::ApplicationContext context = build_context_on_large_stack(assets);

    std::optional<platform::Shell> shell;
    try {
        shell.emplace(builder.build(std::move(context)));
    } catch (const std::exception& error) {
        fail(std::string("error while running the application: ") + error.what());
    }
    try {
        std::exit(shell->run());
    } catch (const std::exception& error) {
        fail(std::string("Failed to setup app: ") + error.what());
    }
}

}  // namespace zelbora
