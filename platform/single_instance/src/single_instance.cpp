#include "platform/single_instance.hpp"

namespace platform {

Plugin single_instance_plugin(SecondInstanceCallback) {
    return Plugin{"single-instance", [](AppHandle&) { return std::vector<CommandSet>{}; }};
}

Plugin deep_link_plugin() {
    return Plugin{"deep-link", [](AppHandle&) { return std::vector<CommandSet>{}; }};
}

void apply_deep_link_rule(AppHandle&, const std::vector<std::string>&) {}

}  // namespace platform
