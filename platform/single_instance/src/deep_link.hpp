#pragma once
// The deep-link plugin's parts that tests reach without the process's own
// command line.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/plugin.hpp"

namespace platform::deep_link {

// The URL in args when they are exactly [executable, URL] and the URL's scheme
// is one of settings["desktop"]["schemes"].
std::optional<std::string> link_in(const nlohmann::ordered_json& settings, const std::vector<std::string>& args);

// The plugin's initialisation with the given start-up arguments: forgets any
// current link, applies the deep-link rule and offers the command set.
std::vector<CommandSet> initialise(AppHandle& app, const std::vector<std::string>& own_args);

}  // namespace platform::deep_link
