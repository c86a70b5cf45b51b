// The main view's navigation policy: it shows only the app's own pages. An
// address elsewhere that the user asked for goes to the system's opener
// (plugin:opener|open_url, so its scope applies); any other load of a foreign
// page into the main frame is stopped when its response arrives. A file that an
// app page offers on a click becomes a download (downloads.cpp).
#include "platform/access_check.hpp"
#include "platform/navigation_policy.hpp"
#include "runtime.hpp"

namespace platform {
namespace {

void hand_to_opener(Runtime& runtime, const std::string& url) {
    // The shell asks on behalf of the app page the window shows; a refusal of the scope opens nothing.
    const Caller caller{"main", "main", std::string(local_origin) + "/"};
    runtime.dispatcher().dispatch("plugin:opener|open_url", {{"url", url}}, caller,
                                  {[](nlohmann::json) {}, [](std::string) {}});
}

bool decide_navigation(Runtime& runtime, WebKitNavigationPolicyDecision* decision, bool new_window) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";
    const NavigationRequest request{url, bool(webkit_navigation_action_is_user_gesture(action)), new_window,
                                    is_local_page(runtime.main_window().committed_url)};
    switch (navigation_verdict(request)) {
        case NavigationVerdict::allow:
            webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
            break;
        case NavigationVerdict::hand_to_opener:
            webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
            hand_to_opener(runtime, url);
            break;
        case NavigationVerdict::download:
            runtime.main_window().expected_downloads.push_back(url);
            webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
            break;
        case NavigationVerdict::cancel:
            webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
            break;
    }
    return true;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto& runtime = *static_cast<Runtime*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            return decide_navigation(runtime, WEBKIT_NAVIGATION_POLICY_DECISION(decision), false);
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            return decide_navigation(runtime, WEBKIT_NAVIGATION_POLICY_DECISION(decision), true);
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
            const gchar* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
            if (is_local_page(uri ? uri : "")) return FALSE;
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

void install_navigation_policy(Runtime& runtime, WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &runtime);
}

}  // namespace platform
