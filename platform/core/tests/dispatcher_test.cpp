/*
 * Sends calls through a CommandDispatcher and checks what reaches the handler and what comes back.
 * The fixture registers three small sets whose handlers record the call in last_call or throw, and
 * call() turns the two reply callbacks into an Outcome. Together the tests follow a call from the
 * access check through the handler lookup to its result or error.
 */
#include "platform/dispatcher.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "config/application_context.hpp"

namespace platform {
namespace {

// A field stays empty until its callback runs, so a call that gets no answer leaves both empty and
// fails the comparisons.
struct Outcome {
    std::optional<nlohmann::json> value;
    std::optional<std::string> error;
};

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher.add_set({"store", {{"get", [this](const CommandCall& call, Responder reply) {
                                           last_call = call;
                                           reply.resolve(call.args.value("key", ""));
                                       }}}});
        dispatcher.add_set({"fs", {{"read_dir", [this](const CommandCall& call, Responder reply) {
                                        last_call = call;
                                        reply.resolve(nullptr);
                                    }}}});
        // Throws without touching its responder, so the error the caller sees has to come from the
        // dispatcher.
        dispatcher.add_set({"window", {{"title", [](const CommandCall&, Responder) {
                                           throw std::runtime_error("no window");
                                       }}}});
    }

    Outcome call(const std::string& key, nlohmann::json args = nlohmann::json::object(),
                 Caller caller = {"main", "main", "app://localhost/"}) {
        // The callbacks hold references to this local, so a handler must answer before dispatch
        // returns.
        Outcome outcome;
        dispatcher.dispatch(key, std::move(args), caller,
                            {[&](nlohmann::json v) { outcome.value = std::move(v); },
                             [&](std::string e) { outcome.error = std::move(e); }});
        return outcome;
    }

    // Must stay above the dispatcher, which is built from its capability: members are initialised
    // in the order of declaration.
    config::ApplicationContext context = config::build_application_context({});
    CommandDispatcher dispatcher{context.capability};
    CommandCall last_call;
};

TEST_F(DispatcherTest, AdmittedCallReachesItsHandlerWithArgsAndScopes) {
    EXPECT_EQ(call("plugin:store|get", {{"key", "a\"b"}}).value, nlohmann::json("a\"b"));
    EXPECT_EQ(last_call.set, "store");
    EXPECT_EQ(last_call.command, "get");
    EXPECT_EQ(last_call.window_label, "main");

    // The handler answers with JSON null, which still fills the optional, so this checks that an
    // answer came.
    EXPECT_TRUE(call("plugin:fs|read_dir", {{"path", "/x"}}).value);
    ASSERT_NE(last_call.scope, nullptr);
    EXPECT_EQ(last_call.scope->allow.size(), 3u);
}

TEST_F(DispatcherTest, RefusedCallsFailWithTheirOwnKey) {
    for (const char* key : {"plugin:fs|write_file", "plugin:deep-link|register", "nonsense"}) {
        EXPECT_EQ(call(key).error, "Command " + std::string(key) + " not allowed by ACL");
    }
    // The key is granted, so these two refusals come from the window and then from the page
    // address.
    EXPECT_EQ(call("plugin:store|get", {}, {"other", "other", "app://localhost/"}).error,
              "Command plugin:store|get not allowed by ACL");
    EXPECT_EQ(call("plugin:store|get", {}, {"main", "main", "https://example.com/"}).error,
              "Command plugin:store|get not allowed by ACL");
}

TEST_F(DispatcherTest, AdmittedButUnimplementedCommandIsNotFound) {
    // These keys pass the access check, hence the different text: the store set here has no keys
    // handler, and no tray or menu set is registered.
    EXPECT_EQ(call("plugin:store|keys").error, "Command plugin:store|keys not found");
    EXPECT_EQ(call("plugin:tray|new").error, "Command plugin:tray|new not found");
    EXPECT_EQ(call("plugin:menu|new").error, "Command plugin:menu|new not found");
}

TEST_F(DispatcherTest, HandlerThatThrowsFailsItsCall) {
    EXPECT_EQ(call("plugin:window|title").error, "no window");
}

TEST_F(DispatcherTest, NonObjectArgumentsArriveAsAnEmptyObject) {
    // The array is replaced before the handler runs; its args.value() would throw on anything but
    // an object.
    call("plugin:store|get", nlohmann::json::array({1, 2}));
    EXPECT_TRUE(last_call.args.is_object());
    EXPECT_TRUE(last_call.args.empty());
}

}  // namespace
}  // namespace platform
