// Command set "fs": file listing and sizes under each grant's path scope.
#include <filesystem>

#include "command_arguments.hpp"
#include "platform/base_directories.hpp"
#include "platform/command_sets.hpp"
#include "platform/scopes.hpp"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json directory_listing(const fs::path& folder) {
    json out = json::array();
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::file_status own = entry.symlink_status();
        out.push_back({{"name", entry.path().filename().string()},
                       {"isDirectory", fs::is_directory(own)},
                       {"isFile", fs::is_regular_file(own)},
                       {"isSymlink", fs::is_symlink(own)}});
    }
    return out;
}

// A folder's size is the total of the regular files below it; symlinks are not
// followed, so nothing outside the folder is counted.
uint64_t size_of(const fs::path& path) {
    if (!fs::is_directory(path)) return fs::file_size(path);
    uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
        if (entry.is_regular_file() && !entry.is_symlink()) total += entry.file_size();
    }
    return total;
}

std::vector<CommandSet> fs_commands(AppHandle& app) {
    const fs::path app_data = app_data_dir(app.context().config.identifier);
    auto scoped_path = [app_data](const CommandCall& call) {
        const std::string path = string_argument(call.args, "path");
        auto admitted = admitted_path(call.scope, app_data, path);
        if (!admitted) throw std::runtime_error("forbidden path: " + path);
        return *admitted;
    };
    CommandSet set{"fs", {}};
    set.handlers["read_dir"] =
        answering([scoped_path](const CommandCall& call) { return directory_listing(scoped_path(call)); });
    set.handlers["size"] = answering([scoped_path](const CommandCall& call) { return json(size_of(scoped_path(call))); });
    return {std::move(set)};
}

}  // namespace

Plugin fs_plugin() { return {"fs", fs_commands}; }

}  // namespace platform
