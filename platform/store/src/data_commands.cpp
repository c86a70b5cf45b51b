#include "platform/data_commands.hpp"

namespace platform {

Plugin store_plugin() {
    return {"store", [](AppHandle&) { return std::vector<CommandSet>{{"store", {}}}; }};
}

Plugin fs_plugin() {
    return {"fs", [](AppHandle&) { return std::vector<CommandSet>{{"fs", {}}}; }};
}

Plugin opener_plugin(bool) {
    return {"opener", [](AppHandle&) { return std::vector<CommandSet>{{"opener", {}}}; }};
}

CommandSet path_command_set(AppHandle&) { return {"path", {}}; }

}  // namespace platform
