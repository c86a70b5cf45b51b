#include "platform/navigation_policy.hpp"

#include "platform/access_check.hpp"

namespace platform {

NavigationVerdict navigation_verdict(const NavigationRequest& request) {
    const bool local = is_local_page(request.url);
    // The app has one window; its own pages never open another.
    if (request.new_window) return local ? NavigationVerdict::cancel : NavigationVerdict::hand_to_opener;
    if (local) return NavigationVerdict::allow;
    return request.user_initiated ? NavigationVerdict::hand_to_opener : NavigationVerdict::allow;
}

}  // namespace platform
