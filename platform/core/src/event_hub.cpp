/*
 * Keeps the listeners of the page and passes raised events to them through the callback given at
 * construction. Native code calls emit directly, while pages come in through the command set,
 * whose handlers read their arguments with the helpers below and then use the same methods. A
 * helper that meets bad input throws, which the dispatcher turns into a rejection. The listener
 * map has no lock.
 */
#include "platform/event_hub.hpp"

#include <stdexcept>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The reference points into args and is valid only while args is unchanged.
const std::string& event_name(const nlohmann::json& args) {
    const auto it = args.find("event");
    if (it == args.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        throw std::invalid_argument("missing or empty event name");
    return it->get_ref<const std::string&>();
}

uint64_t number_arg(const nlohmann::json& args, const char* name) {
    const auto it = args.find(name);
    // Zero passes, while -1 and 3.0 are refused. An unsigned value too large for int64_t turns
    // negative in the conversion and is refused too.
    if (it == args.end() || !it->is_number_integer() || it->get<int64_t>() < 0)
        throw std::invalid_argument(std::string("missing or invalid ") + name);
    return it->get<uint64_t>();
}

nlohmann::json payload_arg(const nlohmann::json& args) {
    const auto it = args.find("payload");
    // A missing payload is no error: listeners then receive null.
    return it == args.end() ? nlohmann::json() : *it;
}

}  // namespace

EventHub::EventHub(std::string page_label, PageDelivery deliver)
    : page_label_(std::move(page_label)), deliver_(std::move(deliver)) {}

uint64_t EventHub::listen(const std::string& event, uint64_t handler) {
    // Ids are not reused, even after clear, so an id left over from an earlier page cannot remove
    // a new page's listener.
    const uint64_t id = next_id_++;
    listeners_.emplace(id, Listener{event, handler});
    return id;
}

void EventHub::unlisten(const std::string& event, uint64_t id) {
    const auto it = listeners_.find(id);
    // The event must match as well as the id; an unknown id or another event's name is ignored.
    if (it != listeners_.end() && it->second.event == event) listeners_.erase(it);
}

void EventHub::emit(const std::string& event, const nlohmann::json& payload) {
    // Handlers may listen or unlisten while being called: deliver from a copy.
    std::vector<std::pair<uint64_t, uint64_t>> targets;
    for (const auto& [id, listener] : listeners_)
        if (listener.event == event) targets.emplace_back(id, listener.handler);
    // A listener removed during this loop still gets the event, and one added during it does not.
    for (const auto& [id, handler] : targets)
        deliver_(handler, {{"event", event}, {"id", id}, {"payload", payload}});
}

void EventHub::clear() { listeners_.clear(); }

// The handlers capture this, so the hub must outlive the returned set and wherever it is
// registered.
CommandSet EventHub::command_set() {
    CommandSet set{"event", {}};
    set.handlers["listen"] = [this](const CommandCall& call, Responder reply) {
        reply.resolve(listen(event_name(call.args), number_arg(call.args, "handler")));
    };
    set.handlers["unlisten"] = [this](const CommandCall& call, Responder reply) {
        unlisten(event_name(call.args), number_arg(call.args, "eventId"));
        reply.resolve(nullptr);
    };
    set.handlers["emit"] = [this](const CommandCall& call, Responder reply) {
        const std::string event = event_name(call.args);
        // The call is answered before delivery starts, so its resolve runs ahead of the listeners'
        // callbacks.
        reply.resolve(nullptr);
        emit(event, payload_arg(call.args));
    };
    set.handlers["emit_to"] = [this](const CommandCall& call, Responder reply) {
        const std::string event = event_name(call.args);
        const auto target = call.args.value("target", nlohmann::json());
        // Stays false for a missing target or another label; the call then still resolves, but
        // nothing is delivered.
        bool reaches_page = false;
        if (target.is_string()) {
            reaches_page = target.get<std::string>() == page_label_;
        } else if (target.is_object()) {
            // Kind "Any" reaches the page whatever the label says; with another kind only the
            // label decides.
            reaches_page = target.value("kind", "") == "Any" || target.value("label", "") == page_label_;
        }
        reply.resolve(nullptr);
        if (reaches_page) emit(event, payload_arg(call.args));
    };
    return set;
}

}  // namespace platform
