// Page-to-native calls: the scripts behind window.__ZELBORA__, the courier's
// message channel that checks each call and answers it through its reply, and
// the refusing channel that page scripts and other frames see.
#include <memory>

#include "platform/access_check.hpp"
#include "platform/page_scripts.hpp"
#include "runtime.hpp"

namespace platform {
namespace {

// The shell's own script world, and the channel names in it and in the pages' world.
constexpr const char* shell_world = "zelbora-shell";
constexpr const char* courier_channel = "bridge";
constexpr const char* page_channel = "zelbora";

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

// Messages are JSON text; anything else reads as null.
nlohmann::json read_message(JSCValue* message) {
    if (!jsc_value_is_string(message)) return nullptr;
    gchar* text = jsc_value_to_string(message);
    auto value = nlohmann::json::parse(text ? text : "null", nullptr, false);
    g_free(text);
    return value;
}

// The command key of a call object, or empty when it has none.
std::string command_key(const nlohmann::json& call) {
    const auto cmd = call.is_object() ? call.find("cmd") : call.end();
    return cmd != call.end() && cmd->is_string() ? cmd->get<std::string>() : std::string();
}

// The courier's channel, which exists only in the shell's own script world of
// the app's top-level pages. A call is admitted when it carries this run's
// token and both the frame it names and the page the window shows are app pages.
gboolean on_courier_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer data) {
    auto& runtime = *static_cast<Runtime*>(data);
    auto pending = std::make_shared<PendingReply>(runtime, reply, jsc_value_get_context(message));
    const Responder responder = responder_for(runtime, pending);

    // {"call": {"cmd", "args"}, "token", "frame"}, put together by the courier.
    auto message_value = read_message(message);
    const bool is_object = message_value.is_object();
    const auto call = is_object ? message_value.find("call") : message_value.end();
    const std::string key = call != message_value.end() ? command_key(*call) : std::string();
    const auto frame = is_object ? message_value.find("frame") : message_value.end();
    const bool from_courier = !key.empty() && message_value.value("token", nlohmann::json()) == runtime.bridge_token() &&
                              frame != message_value.end() && frame->is_string();
    if (!from_courier || !is_local_page(runtime.main_window().committed_url)) {
        responder.reject(not_allowed_text(key));
        return TRUE;
    }
    const Caller caller{"main", "main", frame->get<std::string>()};
    auto args = call->find("args");
    runtime.dispatcher().dispatch(key, args == call->end() ? nlohmann::json::object() : std::move(*args), caller,
                                  responder);
    return TRUE;
}

// The channel of the pages' own script world, which every frame of every page
// can see: nothing that arrives on it is admitted.
gboolean on_page_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                         gpointer data) {
    auto& runtime = *static_cast<Runtime*>(data);
    auto pending = std::make_shared<PendingReply>(runtime, reply, jsc_value_get_context(message));
    responder_for(runtime, pending).reject(not_allowed_text(command_key(read_message(message))));
    return TRUE;
}

// Pages of the app's own origin only: a foreign page the window ends up on
// never sees the bridge or this run's token.
const gchar* const app_pages[] = {"app://localhost/*", nullptr};

// Without a world name the script runs in the page's own world.
void add_script(WebKitUserContentManager* content, const std::string& source, const char* world = nullptr) {
    constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(source.c_str(), frames, time, world, app_pages, nullptr)
              : webkit_user_script_new(source.c_str(), frames, time, app_pages, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

void add_channel(Runtime& runtime, WebKitUserContentManager* content, const char* name, const char* world,
                 GCallback handler) {
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + name).c_str(), handler, &runtime);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, name, world);
}

}  // namespace

void install_page_bridge(Runtime& runtime, WebKitUserContentManager* content) {
    add_channel(runtime, content, courier_channel, shell_world, G_CALLBACK(on_courier_message));
    add_channel(runtime, content, page_channel, nullptr, G_CALLBACK(on_page_message));
    add_script(content, courier_script(runtime.bridge_token()), shell_world);
    add_script(content, bridge_script());
    add_script(content, drag_script());
    for (const auto& source : runtime.page_scripts()) add_script(content, source);
}

}  // namespace platform
