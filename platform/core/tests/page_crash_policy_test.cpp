/*
 * Feeds a series of process ends to a new PageCrashPolicy per case and compares its actions. Times
 * are offsets from a fixed start and mostly multiples of repeat_window, so nothing waits.
 */
#include "platform/page_crash_policy.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using Action = PageCrashPolicy::Action;
using std::chrono::seconds;

TEST(PageCrashPolicy, ReloadsOnceAndGivesUpWhenThePageDiesAgainSoon) {
    const PageCrashPolicy::Clock::time_point start{};
    const auto window = PageCrashPolicy::repeat_window;
    struct Case {
        const char* name;
        std::vector<PageCrashPolicy::Clock::duration> ends;  // after start, in order
        std::vector<Action> expected;
    };
    // The limit is exclusive: ends exactly one window apart both reload, one second less gives up.
    // The gap runs from the previous end, not the first: after ends at 0 and 3 windows, one 2
    // seconds later gives up.
    const std::vector<Case> cases = {
        {"one end", {seconds(5)}, {Action::reload}},
        {"two ends close together", {seconds(5), seconds(6)}, {Action::reload, Action::give_up}},
        {"just inside the window", {seconds(0), window - seconds(1)}, {Action::reload, Action::give_up}},
        {"exactly the window apart", {seconds(0), window}, {Action::reload, Action::reload}},
        {"far apart", {seconds(0), window * 10, window * 20}, {Action::reload, Action::reload, Action::reload}},
        {"quiet, then two close", {seconds(0), window * 3, window * 3 + seconds(2)},
         {Action::reload, Action::reload, Action::give_up}},
    };
    for (const auto& c : cases) {
        PageCrashPolicy policy;
        std::vector<Action> actions;
        for (const auto& end : c.ends) actions.push_back(policy.on_process_ended(start + end));
        EXPECT_EQ(actions, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace platform
