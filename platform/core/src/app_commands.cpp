/*
 * Builds handlers that answer with the product name, version and identifier; each keeps its own
 * copy of the text, taken when the set is built.
 */
#include "platform/app_commands.hpp"

namespace platform {

CommandSet app_command_set(const config::ApplicationContext& context) {
    const auto answer = [](std::string value) {
        return [value](const CommandCall&, Responder reply) { reply.resolve(value); };
    };
    CommandSet set{"app", {}};
    set.handlers["name"] = answer(context.config.product_name);
    set.handlers["version"] = answer(context.config.version);
    set.handlers["identifier"] = answer(context.config.identifier);
    return set;
}

}  // namespace platform
