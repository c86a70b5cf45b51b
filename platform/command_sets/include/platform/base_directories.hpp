#pragma once
// The base folders that `plugin:path|resolve_directory` names.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

// `directory` is a name (a JSON string) or its number (a JSON integer):
//
//   name          number  folder
//   Audio            1    XDG music folder
//   Cache            2    $XDG_CACHE_HOME, else ~/.cache
//   Config           3    $XDG_CONFIG_HOME, else ~/.config
//   Data             4    $XDG_DATA_HOME, else ~/.local/share
//   LocalData        5    same as Data
//   Document         6    XDG documents folder
//   Download         7    XDG download folder
//   Picture          8    XDG pictures folder
//   Public           9    XDG public-share folder
//   Video           10    XDG videos folder
//   Temp            12    $TMPDIR, else /tmp
//   AppConfig       13    Config + identifier
//   AppData         14    Data + identifier: the folder of the store files
//   AppLocalData    15    same as AppData
//   AppCache        16    Cache + identifier
//   AppLog          17    AppData + "/logs"
//   Desktop         18    XDG desktop folder
//   Home            21    $HOME
//   Runtime         22    $XDG_RUNTIME_DIR
//   Template        23    XDG templates folder
//
// Throws std::invalid_argument for any other value, and std::runtime_error when
// the system has no such folder (no XDG_RUNTIME_DIR, no desktop folder, ...).
std::filesystem::path resolve_base_directory(const nlohmann::json& directory, const std::string& identifier);

}  // namespace platform
