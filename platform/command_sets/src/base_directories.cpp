/*
 * Turns a base directory, given as a JSON name or number, into a folder path. A number is first
 * translated to its name, so both forms run through the same chain of comparisons. The folders
 * come from environment variables with fallbacks, from GLib's user folders or from app_data_dir.
 * Nothing here creates a folder or checks that it exists, and a request that cannot be met ends in
 * an exception.
 */
#include "platform/base_directories.hpp"

#include <glib.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

#include "platform/plugin.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset, and GLib's answer is used then.
fs::path home() {
    const char* value = std::getenv("HOME");
    return value && *value ? fs::path(value) : fs::path(g_get_home_dir());
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback under the home folder.
fs::path xdg_base(const char* variable, const char* below_home) {
    const char* value = std::getenv(variable);
    if (value && *value && fs::path(value).is_absolute()) return value;
    return home() / below_home;
}

// GLib returns null for a folder the user has not configured, and a path must not be built from a
// null pointer. `name` only serves the error text.
fs::path special(GUserDirectory which, const char* name) {
    const char* folder = g_get_user_special_dir(which);
    if (!folder) throw std::runtime_error(std::string("no ") + name + " folder is configured");
    return folder;
}

// The numbers are part of the call format, so an entry must keep its number. They have gaps: 11,
// for example, has no entry, leaves the name empty in resolve_base_directory and ends in its final
// throw.
const std::map<int, std::string>& names_by_number() {
    static const std::map<int, std::string> names = {
        {1, "Audio"},      {2, "Cache"},         {3, "Config"},        {4, "Data"},      {5, "LocalData"},
        {6, "Document"},   {7, "Download"},      {8, "Picture"},       {9, "Public"},    {10, "Video"},
        {12, "Temp"},      {13, "AppConfig"},    {14, "AppData"},      {15, "AppLocalData"},
        {16, "AppCache"},  {17, "AppLog"},       {18, "Desktop"},      {21, "Home"},     {22, "Runtime"},
        {23, "Template"},
    };
    return names;
}

}  // namespace

// `identifier` matters only for the App folders and for Data and LocalData; the other names ignore
// it. Names are compared exactly, case included.
fs::path resolve_base_directory(const nlohmann::json& directory, const std::string& identifier) {
    std::string name;
    if (directory.is_string()) {
        name = directory.get<std::string>();
    } else if (directory.is_number_integer()) {
        auto it = names_by_number().find(directory.get<int>());
        if (it != names_by_number().end()) name = it->second;
    }
    if (name == "AppData" || name == "AppLocalData") return app_data_dir(identifier);
    if (name == "AppLog") return app_data_dir(identifier) / "logs";
    if (name == "AppConfig") return xdg_base("XDG_CONFIG_HOME", ".config") / identifier;
    if (name == "AppCache") return xdg_base("XDG_CACHE_HOME", ".cache") / identifier;
    // Taken as the parent of the application's own folder, so the two stay consistent wherever
    // app_data_dir puts it.
    if (name == "Data" || name == "LocalData") return app_data_dir(identifier).parent_path();
    if (name == "Config") return xdg_base("XDG_CONFIG_HOME", ".config");
    if (name == "Cache") return xdg_base("XDG_CACHE_HOME", ".cache");
    if (name == "Home") return home();
    if (name == "Temp") {
        const char* value = std::getenv("TMPDIR");
        // A relative TMPDIR is ignored, since its meaning would change with the working directory.
        return value && *value && fs::path(value).is_absolute() ? fs::path(value) : fs::path("/tmp");
    }
    if (name == "Runtime") {
        const char* value = std::getenv("XDG_RUNTIME_DIR");
        // Unlike the config and cache folders, this one has no fallback under the home folder.
        if (!value || !*value) throw std::runtime_error("no runtime folder is configured");
        return value;
    }
    if (name == "Audio") return special(G_USER_DIRECTORY_MUSIC, "music");
    if (name == "Document") return special(G_USER_DIRECTORY_DOCUMENTS, "documents");
    if (name == "Download") return special(G_USER_DIRECTORY_DOWNLOAD, "download");
    if (name == "Picture") return special(G_USER_DIRECTORY_PICTURES, "pictures");
    if (name == "Public") return special(G_USER_DIRECTORY_PUBLIC_SHARE, "public");
    if (name == "Video") return special(G_USER_DIRECTORY_VIDEOS, "videos");
    if (name == "Desktop") return special(G_USER_DIRECTORY_DESKTOP, "desktop");
    if (name == "Template") return special(G_USER_DIRECTORY_TEMPLATES, "templates");
    // dump() shows the request as JSON, so a value of another type, such as null, can be reported
    // too.
    throw std::invalid_argument("unknown base directory: " + directory.dump());
}

}  // namespace platform
