/*
 * Takes a page's call through the access check, finds its handler by set and command, and runs it
 * with a CommandCall built from the key, the arguments and the admission's scopes. Refusals and
 * unknown commands are answered here; otherwise the handler answers, possibly later.
 */
#include "platform/dispatcher.hpp"

#include <exception>

namespace platform {

// The capability is held by reference and must outlive the dispatcher; the scope pointers given to
// handlers lead into it as well.
CommandDispatcher::CommandDispatcher(const config::ResolvedCapability& capability)
    : capability_(capability) {}

void CommandDispatcher::add_set(CommandSet set) {
    // The first set of a name creates the entry. In a later one, a handler with an existing
    // command name replaces the earlier handler.
    auto& handlers = sets_[set.name];
    for (auto& [name, handler] : set.handlers) handlers.insert_or_assign(name, std::move(handler));
}

void CommandDispatcher::dispatch(const std::string& key, nlohmann::json args, const Caller& caller,
                                 Responder responder) const {
    const auto admission = check_access(capability_, key, caller);
    if (!admission) {
        responder.reject(not_allowed_text(key));
        return;
    }
    // Every admitted key has the form plugin:set|command.
    const auto parsed = parse_command_key(key);
    const auto set = parsed ? sets_.find(parsed->set) : sets_.end();
    if (set == sets_.end() || !set->second.contains(parsed->command)) {
        responder.reject(not_found_text(key));
        return;
    }
    CommandCall call;
    call.key = key;
    call.set = parsed->set;
    call.command = parsed->command;
    // Arguments that are not an object, such as null or an array, become {}, so handlers can look
    // names up directly.
    call.args = args.is_object() ? std::move(args) : nlohmann::json::object();
    call.window_label = caller.window_label;
    call.scope = admission->scope;
    call.global_scope = admission->global_scope;
    try {
        set->second.at(parsed->command)(call, responder);
    } catch (const std::exception& error) {
        // A handler that throws before answering fails its call rather than the program.
        responder.reject(error.what());
    }
}

}  // namespace platform
