/*
 * Picks the verdict for a navigation: the address is classed as local or not, then the new-window
 * flag, the user's action and the page that made the address decide.
 */
#include "platform/navigation_policy.hpp"

#include "platform/access_check.hpp"

namespace platform {
namespace {

bool made_by_app_page(const NavigationRequest& request) {
    constexpr std::string_view blob = "blob:";
    if (request.url.starts_with(blob)) return is_local_page(request.url.substr(blob.size()));
    return request.from_app_page && request.url.starts_with("data:");
}

}  // namespace

NavigationVerdict navigation_verdict(const NavigationRequest& request) {
    const bool local = is_local_page(request.url);
    // The app has one window; its own pages never open another.
    if (request.new_window) return local ? NavigationVerdict::cancel : NavigationVerdict::hand_to_opener;
    if (local) return NavigationVerdict::allow;
    if (request.user_initiated && made_by_app_page(request)) return NavigationVerdict::download;
    return request.user_initiated ? NavigationVerdict::hand_to_opener : NavigationVerdict::allow;
}

}  // namespace platform
