#pragma once
// The command sets that touch the user's data folder and the system: key-value
// store files, file listing, paths and the URL opener.
#include "platform/plugin.hpp"

namespace platform {

// Plugin "store": JSON store files in the application-data folder (see
// store_engine.hpp). A store path is a plain file name inside that folder.
// The pending writes are made when the application exits. Each failed
// background write, and the first success after failures, raises
// kWriteStatusEvent with {path: file name, error: text or null}.
Plugin store_plugin();
inline constexpr const char* kWriteStatusEvent = "store://write-status";

// Plugin "fs": read_dir and size, each under its grant's path scope.
Plugin fs_plugin();

// Plugin "opener": open_url and reveal_item_in_dir under the global scope
// "opener"; with link interception on it also injects the page script that
// opens external links through open_url. open_url starts `xdg-open <url>`
// (found on PATH, no shell) and refuses a `with` naming a program.
// reveal_item_in_dir admits a path only through a "path" entry of the scope;
// a path is not a URL, so the "url" entries admit none.
Plugin opener_plugin(bool intercept_links);

// Built-in command set "path": resolve_directory (the base folder names and
// numbers are listed in base_directories.hpp), join, normalize, resolve,
// basename, dirname, extname (without its dot) and is_absolute.
CommandSet path_command_set(AppHandle& app);

}  // namespace platform
