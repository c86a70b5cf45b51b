#pragma once
// Where the main view may go: it stays on the app's own pages; another address
// the user asked for (a link, a form, a new window) goes to the system's opener
// instead, whose scope then decides whether it is opened. A file that one of
// the app's pages offers for download on a click is saved by the shell.
#include <string_view>

namespace platform {

enum class NavigationVerdict { allow, cancel, hand_to_opener, download };

struct NavigationRequest {
    std::string_view url;
    bool user_initiated = false;  // a click, a key press or a form the user sent
    bool new_window = false;      // asks for a window of its own
    bool from_app_page = false;   // the view shows one of the app's pages
};

// Decided before a navigation starts. The frame it targets is not known then
// (an iframe's own load looks like the main view's), so a foreign address that
// no user action asked for is let through here; once a response arrives,
// only app pages may load in the main frame (is_local_page). A "blob:" address
// of the app's origin, or a "data:" address that an app page opens, is a file
// the page made itself: on a click it is downloaded.
NavigationVerdict navigation_verdict(const NavigationRequest& request);

}  // namespace platform
