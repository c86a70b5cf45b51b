#pragma once
// The command sets that touch the user's data folder and the system: key-value
// store files, file listing, paths and the URL opener.
#include "platform/plugin.hpp"

namespace platform {

// Plugin "store": JSON store files in the application-data folder.
Plugin store_plugin();

// Plugin "fs": read_dir and size, each under its grant's path scope.
Plugin fs_plugin();

// Plugin "opener": open_url and reveal_item_in_dir under the global scope
// "opener"; with link interception on it also injects the page script that
// opens external links through open_url.
Plugin opener_plugin(bool intercept_links);

// Built-in command set "path".
CommandSet path_command_set(AppHandle& app);

}  // namespace platform
