// Native-to-page events: every value reaches the script JSON-encoded.
#include "runtime.hpp"

namespace platform {

std::string script_json(const nlohmann::json& value) {
    // ASCII output also escapes U+2028 and U+2029, which end a line in older script grammars.
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

void deliver_to_page(Runtime& runtime, uint64_t handler, const nlohmann::json& event) {
    WebKitWebView* view = runtime.main_window().view;
    if (!view) return;
    const std::string script =
        "window.__ZELBORA__ && window.__ZELBORA__.deliver(" + std::to_string(handler) + ", " + script_json(event) + ");";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace platform
