/*
 * Recognises a command line that consists of one configured link, remembers the link and announces
 * it. link_in() decides without side effects; apply_deep_link_rule() stores a match in the
 * process-wide current link and then emits the event. initialise() clears that link before it
 * applies the rule to the start-up arguments, and "get_current" reads the same state under its
 * mutex.
 */
#include "deep_link.hpp"

#include <algorithm>
#include <mutex>

#include <glib.h>

#include "hand_over.hpp"
#include "platform/single_instance.hpp"

namespace platform {
namespace {

constexpr const char* kSettingsKey = "deep-link";

// The current link list: absent, or the one link of the start-up or the last hand-over.
struct CurrentLink {
    std::mutex mutex;
    std::optional<std::string> url;
};

CurrentLink& current_link() {
    static CurrentLink link;
    return link;
}

std::optional<std::string> url_scheme(const std::string& text) {
    // Accepts absolute URIs only, so a plain argument such as "notes.txt" has no scheme and is no
    // link.
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!uri) return std::nullopt;
    std::string scheme = g_uri_get_scheme(uri);  // always lower case
    g_uri_unref(uri);
    return scheme;
}

}  // namespace

namespace deep_link {

std::optional<std::string> link_in(const nlohmann::ordered_json& settings, const std::vector<std::string>& args) {
    if (args.size() != 2) return std::nullopt;
    auto scheme = url_scheme(args[1]);
    if (!scheme) return std::nullopt;
    const auto* schemes = &settings;
    for (const char* key : {"desktop", "schemes"}) {
        // Checked at each level because the const operator[] must not be used with a missing key.
        if (!schemes->is_object() || !schemes->contains(key)) return std::nullopt;
        schemes = &(*schemes)[key];
    }
    if (!schemes->is_array()) return std::nullopt;
    bool configured = std::any_of(schemes->begin(), schemes->end(), [&](const auto& entry) {
        if (!entry.is_string()) return false;
        gchar* lower = g_ascii_strdown(entry.template get_ref<const std::string&>().c_str(), -1);
        bool same = *scheme == lower;
        g_free(lower);
        return same;
    });
    if (!configured) return std::nullopt;
    return args[1];
}

std::vector<CommandSet> initialise(AppHandle& app, const std::vector<std::string>& own_args) {
    {
        std::lock_guard lock(current_link().mutex);
        current_link().url.reset();
    }
    apply_deep_link_rule(app, own_args);

    CommandSet commands{"deep-link", {}};
    commands.handlers["get_current"] = [](const CommandCall&, Responder responder) {
        // Stays null when there is no link; otherwise the answer is an array of one URL.
        nlohmann::json answer = nullptr;
        {
            std::lock_guard lock(current_link().mutex);
            if (current_link().url) answer = nlohmann::json::array({*current_link().url});
        }
        responder.resolve(std::move(answer));
    };
    return {std::move(commands)};
}

}  // namespace deep_link

void apply_deep_link_rule(AppHandle& app, const std::vector<std::string>& args) {
    const auto& plugins = app.context().config.plugins;
    if (!plugins.is_object() || !plugins.contains(kSettingsKey)) return;
    auto url = deep_link::link_in(plugins[kSettingsKey], args);
    if (!url) return;
    {
        // Released before emit(), so code run by the event can take the mutex again.
        std::lock_guard lock(current_link().mutex);
        current_link().url = *url;
    }
    app.emit("deep-link://new-url", nlohmann::json::array({*url}));
}

Plugin deep_link_plugin(std::vector<std::string> args) {
    return Plugin{"deep-link", [args = std::move(args)](AppHandle& app) { return deep_link::initialise(app, args); }};
}

}  // namespace platform
