#pragma once
// Events between native code and the pages: which page handlers listen to
// which event, and the command set "event" through which pages listen and emit.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/plugin.hpp"

namespace platform {

class EventHub {
public:
    // Hands {event, id, payload} to the page handler with this number.
    using PageDelivery = std::function<void(uint64_t handler, const nlohmann::json& event)>;

    EventHub(std::string page_label, PageDelivery deliver);

    // Returns the listener's id, used by unlisten and given with every event.
    uint64_t listen(const std::string& event, uint64_t handler);
    void unlisten(const std::string& event, uint64_t id);
    // UI thread only.
    void emit(const std::string& event, const nlohmann::json& payload);
    // A new page starts without listeners.
    void clear();

    // "listen" {event, handler}, "unlisten" {event, eventId}, "emit" {event, payload},
    // "emit_to" {target, event, payload}; target is a label or {kind, label}.
    CommandSet command_set();

private:
    struct Listener {
        std::string event;
        uint64_t handler;
    };
    std::string page_label_;
    PageDelivery deliver_;
    uint64_t next_id_ = 1;
    std::map<uint64_t, Listener> listeners_;  // by id, so delivery follows listen order
};

}  // namespace platform
