// Page-to-native calls: the scripts behind window.__ZELBORA__ and the message
// handler "zelbora" that checks each call and answers it through its reply.
#include <memory>

#include "platform/page_scripts.hpp"
#include "runtime.hpp"

namespace platform {
namespace {

constexpr const char* channel_name = "zelbora";

bool on_ui_thread() { return g_main_context_is_owner(g_main_context_default()); }

// One reply to one page call; answered once, always on the UI thread.
class PendingReply {
public:
    PendingReply(Runtime& runtime, WebKitScriptMessageReply* reply, JSCContext* js)
        : runtime_(runtime), reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}
    ~PendingReply() {
        // A handler that never answers still settles the page's promise.
        const auto settle = [reply = reply_, js = js_] {
            if (reply) {
                webkit_script_message_reply_return_error_message(reply, "the command gave no answer");
                webkit_script_message_reply_unref(reply);
            }
            g_object_unref(js);
        };
        if (on_ui_thread())
            settle();
        else
            runtime_.post_to_ui(settle);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(const nlohmann::json& envelope) {
        if (!reply_) return;
        // As text: the page parses it (see bridge.js).
        const std::string text = envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        JSCValue* value = jsc_value_new_string(js_, text.c_str());
        webkit_script_message_reply_return_value(reply_, value);
        g_object_unref(value);
        webkit_script_message_reply_unref(reply_);
        reply_ = nullptr;
    }

private:
    Runtime& runtime_;
    WebKitScriptMessageReply* reply_;
    JSCContext* js_;
};

Responder responder_for(Runtime& runtime, std::shared_ptr<PendingReply> pending) {
    const auto send = [&runtime, pending](nlohmann::json envelope) {
        if (on_ui_thread())
            pending->answer(envelope);
        else
            runtime.post_to_ui([pending, envelope = std::move(envelope)] { pending->answer(envelope); });
    };
    return {
        [send](nlohmann::json value) { send({{"ok", true}, {"value", std::move(value)}}); },
        [send](std::string error) { send({{"ok", false}, {"error", std::move(error)}}); },
    };
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto& runtime = *static_cast<Runtime*>(data);
    auto pending = std::make_shared<PendingReply>(runtime, reply, jsc_value_get_context(message));
    const Responder responder = responder_for(runtime, pending);

    // The bridge sends its call as JSON text.
    nlohmann::json call;
    if (jsc_value_is_string(message)) {
        gchar* text = jsc_value_to_string(message);
        call = nlohmann::json::parse(text ? text : "null", nullptr, false);
        g_free(text);
    }
    const bool well_formed = call.is_object() && call.contains("cmd") && call["cmd"].is_string();
    const std::string key = well_formed ? call["cmd"].get<std::string>() : std::string();
    // Only the bridge of an app page in the top frame knows this run's token.
    const auto token = call.is_object() ? call.find("token") : call.end();
    if (!well_formed || token == call.end() || *token != runtime.bridge_token()) {
        responder.reject(not_allowed_text(key));
        return TRUE;
    }
    const Caller caller{"main", "main", runtime.main_window().committed_url};
    auto args = call.find("args");
    runtime.dispatcher().dispatch(key, args == call.end() ? nlohmann::json::object() : std::move(*args), caller, responder);
    return TRUE;
}

// Pages of the app's own origin only: a foreign page the window ends up on
// never sees this run's token.
const gchar* const app_pages[] = {"app://localhost/*", nullptr};

void add_script(WebKitUserContentManager* content, const std::string& source) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace

void install_page_bridge(Runtime& runtime, WebKitUserContentManager* content) {
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + channel_name).c_str(),
                     G_CALLBACK(on_message), &runtime);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, channel_name, nullptr);
    add_script(content, bridge_script(runtime.bridge_token()));
    add_script(content, drag_script());
    for (const auto& source : runtime.page_scripts()) add_script(content, source);
}

}  // namespace platform
