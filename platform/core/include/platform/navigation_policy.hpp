#pragma once
// Where the main view may go: it stays on the app's own pages; another address
// the user asked for (a link, a form, a new window) goes to the system's opener
// instead, whose scope then decides whether it is opened.
#include <string_view>

namespace platform {

enum class NavigationVerdict { allow, cancel, hand_to_opener };

struct NavigationRequest {
    std::string_view url;
    bool user_initiated = false;  // a click, a key press or a form the user sent
    bool new_window = false;      // asks for a window of its own
};

// Decided before a navigation starts. The frame it targets is not known then
// (an iframe's own load looks like the main view's), so a foreign address that
// no user action asked for is let through here; once a response arrives,
// only app pages may load in the main frame (is_local_page).
NavigationVerdict navigation_verdict(const NavigationRequest& request);

}  // namespace platform
