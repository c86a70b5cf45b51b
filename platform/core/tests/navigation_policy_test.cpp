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
        // Foreign addresses stay as they were when an app page asks for them.
        {{"https://example.com/", true, false, true}, V::hand_to_opener},
        {{"http://127.0.0.1:8080/", false, false, true}, V::allow},
        {{"https://example.com/", true, true, true}, V::hand_to_opener},
    };
    for (const auto& c : cases)
        EXPECT_EQ(navigation_verdict(c.request), c.expected)
            << c.request.url << " user " << c.request.user_initiated << " new window " << c.request.new_window;
}

TEST(NavigationPolicy, DownloadsWhatTheAppsOwnPagesOfferOnAClick) {
    using V = NavigationVerdict;
    struct Case {
        NavigationRequest request;
        V expected;
    };
    constexpr const char* app_blob = "blob:app://localhost/0b6f3c6e-2a8e-4d2c-9a49-1f1d5c3b7e10";
    const std::vector<Case> cases = {
        {{app_blob, true, false, true}, V::download},
        {{"data:application/json,%7B%7D", true, false, true}, V::download},
        {{"data:text/plain;base64,aG9sYQ==", true, false, true}, V::download},
        // Not started by a click: handled as any other address.
        {{app_blob, false, false, true}, V::allow},
        {{"data:application/json,%7B%7D", false, false, true}, V::allow},
        // Another origin's files, or a data address while no app page is shown, go to the opener.
        {{"blob:https://example.com/0b6f3c6e-2a8e-4d2c-9a49-1f1d5c3b7e10", true, false, true}, V::hand_to_opener},
        {{"blob:app://localhost.example.com/0b6f3c6e", true, false, true}, V::hand_to_opener},
        {{"blob:null/0b6f3c6e", true, false, true}, V::hand_to_opener},
        {{"data:application/json,%7B%7D", true, false, false}, V::hand_to_opener},
        // A new window stays refused: the app opens none of its own.
        {{app_blob, true, true, true}, V::hand_to_opener},
        {{"data:application/json,%7B%7D", true, true, true}, V::hand_to_opener},
    };
    for (const auto& c : cases)
        EXPECT_EQ(navigation_verdict(c.request), c.expected)
            << c.request.url << " user " << c.request.user_initiated << " new window " << c.request.new_window
            << " from app page " << c.request.from_app_page;
}

}  // namespace
}  // namespace platform
