/*
 * Chooses the folder and file name for a download without touching the disk itself: whether a name
 * is taken is asked through the exists callback.
 */
#include "platform/downloads.hpp"

namespace platform {

std::filesystem::path download_folder(const char* environment_value, const char* user_dirs_value,
                                      const std::filesystem::path& home) {
    for (const char* value : {environment_value, user_dirs_value}) {
        if (value && std::filesystem::path(value).is_absolute()) return value;
    }
    return home / "Downloads";
}

std::string download_file_name(std::string_view suggested) {
    std::string name;
    for (const char c : suggested) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so UTF-8 names survive. "../a" becomes ".._a", which can no
        // longer leave the folder.
        name.push_back(c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f ? '_' : c);
    }
    if (name.empty() || name == "." || name == "..") return "download";
    return name;
}

std::filesystem::path unused_download_path(const std::filesystem::path& folder, const std::string& name,
                                           const std::function<bool(const std::filesystem::path&)>& exists) {
    // The extension is what follows the last dot, unless that dot starts the name.
    const auto dot = name.rfind('.');
    const bool has_extension = dot != std::string::npos && dot != 0;
    // "a.tar.gz" splits into "a.tar" and ".gz", so its first alternative is "a.tar (1).gz";
    // ".profile" has no extension and becomes ".profile (1)".
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : "";
    std::filesystem::path path = folder / name;
    // Each round starts again from the stem, so the numbers do not pile up. The loop ends only
    // when exists returns false.
    for (unsigned n = 1; exists(path); ++n) path = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    return path;
}

}  // namespace platform
