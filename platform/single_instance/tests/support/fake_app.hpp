/*
 * Gives tests an application handle with a fixed configuration that stores what plugin code hands
 * it. Events are kept under a mutex and read back as a copy, while exit hooks and close saves are
 * only collected, so a test has to call them itself.
 */
#pragma once
// An application handle that records what the code under test raises.
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/plugin.hpp"

namespace test_support {

class FakeApp : public platform::AppHandle {
public:
    FakeApp() {
        context_.config.identifier = "com.zelbora.test";
        context_.config.plugins = nlohmann::ordered_json::parse(R"({"deep-link": {
            "desktop": {"schemes": ["zelbora"]},
            "mobile": [{"appLink": false, "scheme": ["zelbora"]}]}})");
    }

    // Lets a test change the configuration before the code under test reads it through context().
    config::ApplicationContext& mutable_context() { return context_; }
    const config::ApplicationContext& context() const override { return context_; }

    void emit(const std::string& event, const nlohmann::json& payload) override {
        std::lock_guard lock(mutex_);
        emitted_.emplace_back(event, payload);
    }
    // Runs the task at once, on the calling thread.
    void post_to_ui(std::function<void()> task) override { task(); }
    // Page scripts are dropped, so a test cannot see them here.
    void add_page_script(std::string) override {}
    void on_exit(std::function<void()> hook) override { exit_hooks.push_back(std::move(hook)); }
    void save_before_close(std::function<std::optional<std::string>()> save) override {
        close_saves.push_back(std::move(save));
    }

    // Returns a copy made under the lock, so the caller can go through it while other threads
    // still emit.
    std::vector<std::pair<std::string, nlohmann::json>> emitted() {
        std::lock_guard lock(mutex_);
        return emitted_;
    }

    std::vector<std::function<void()>> exit_hooks;
    std::vector<std::function<std::optional<std::string>()>> close_saves;

private:
    config::ApplicationContext context_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, nlohmann::json>> emitted_;
};

}  // namespace test_support
