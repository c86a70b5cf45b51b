/*
 * Drives an EventHub through the handlers of its command set and through emit and clear, and
 * records what it delivers. Listening ties an event name to a handler number and gives back an id,
 * which is part of each delivered event and is needed to stop listening. The tests check which
 * listeners an event reaches and what they receive.
 */
#include "platform/event_hub.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace platform {
namespace {

struct Delivery {
    uint64_t handler;
    nlohmann::json event;
};

class EventHubTest : public ::testing::Test {
protected:
    // Calls the handler directly, with no dispatcher or access check in between. An unknown
    // command throws in at(), and a handler that has not answered by the time it returns makes
    // value() throw.
    nlohmann::json run(const std::string& command, nlohmann::json args) {
        std::optional<nlohmann::json> result;
        CommandCall call;
        call.command = command;
        call.args = std::move(args);
        set.handlers.at(command)(call, {[&](nlohmann::json v) { result = std::move(v); },
                                        [](std::string e) { throw std::runtime_error(e); }});
        return result.value();
    }

    std::vector<Delivery> delivered;
    EventHub hub{"main", [this](uint64_t h, const nlohmann::json& e) { delivered.push_back({h, e}); }};
    // Taken from the hub, so it must be declared after it.
    CommandSet set = hub.command_set();
};

TEST_F(EventHubTest, EmitReachesListenersOfThatEventWithPayloadIntact) {
    const auto id = run("listen", {{"event", "deep-link://new-url"}, {"handler", 7}}).get<uint64_t>();
    run("listen", {{"event", "other"}, {"handler", 8}});
    // An array of a string with quotes and a backslash and an object holding null, to show that
    // the payload arrives unaltered.
    const nlohmann::json payload = {"zelbora://a?b=\"c\"\\d", {{"x", nullptr}}};
    hub.emit("deep-link://new-url", payload);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].handler, 7u);
    EXPECT_EQ(delivered[0].event, (nlohmann::json{{"event", "deep-link://new-url"}, {"id", id}, {"payload", payload}}));
}

TEST_F(EventHubTest, UnlistenStopsDelivery) {
    const auto id = run("listen", {{"event", "e"}, {"handler", 1}});
    run("unlisten", {{"event", "e"}, {"eventId", id}});
    hub.emit("e", 1);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(EventHubTest, PageEmitAndEmitToTheMainWindow) {
    run("listen", {{"event", "e"}, {"handler", 1}});
    run("emit", {{"event", "e"}, {"payload", "one"}});
    // A target may be a label or an object with a kind. Both "main" and the kind Any reach the
    // listener, while "elsewhere" does not, which leaves three deliveries from four emits.
    run("emit_to", {{"target", "main"}, {"event", "e"}, {"payload", "two"}});
    run("emit_to", {{"target", {{"kind", "Any"}}}, {"event", "e"}, {"payload", "three"}});
    run("emit_to", {{"target", "elsewhere"}, {"event", "e"}, {"payload", "lost"}});
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].event["payload"], "one");
    EXPECT_EQ(delivered[1].event["payload"], "two");
    EXPECT_EQ(delivered[2].event["payload"], "three");
}

TEST_F(EventHubTest, ClearDropsEveryListener) {
    run("listen", {{"event", "e"}, {"handler", 1}});
    hub.clear();
    hub.emit("e", nullptr);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(EventHubTest, ListenRequiresAnEventNameAndHandler) {
    // The exception comes from the handler itself: a rejection through the responder would surface
    // as runtime_error and not match.
    EXPECT_THROW(run("listen", {{"handler", 1}}), std::invalid_argument);
    EXPECT_THROW(run("listen", {{"event", ""}, {"handler", 1}}), std::invalid_argument);
    EXPECT_THROW(run("listen", {{"event", "e"}}), std::invalid_argument);
}

}  // namespace
}  // namespace platform
