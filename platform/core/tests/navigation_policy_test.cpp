#include "platform/navigation_policy.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(NavigationPolicy, KeepsTheViewOnAppPagesAndHandsWhatTheUserAskedForToTheOpener) {
    using V = NavigationVerdict;
    struct Case {
        NavigationRequest request;
        V expected;
    };
    const std::vector<Case> cases = {
        {{"app://localhost/ramos", true, false}, V::allow},
        {{"app://localhost/", false, false}, V::allow},
        {{"https://example.com/", true, false}, V::hand_to_opener},
        {{"mailto:ayuda@example.com", true, false}, V::hand_to_opener},
        {{"app://localhost.example.com/", true, false}, V::hand_to_opener},
        // No user action: maybe an iframe's own load; the main frame is stopped at its response.
        {{"http://127.0.0.1:8080/", false, false}, V::allow},
        {{"https://example.com/", false, true}, V::hand_to_opener},
        {{"https://example.com/", true, true}, V::hand_to_opener},
        {{"app://localhost/notas", true, true}, V::cancel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(navigation_verdict(c.request), c.expected)
            << c.request.url << " user " << c.request.user_initiated << " new window " << c.request.new_window;
}

}  // namespace
}  // namespace platform
