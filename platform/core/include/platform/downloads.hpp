#pragma once
// Files that the app's pages download (navigation_verdict): where the shell
// saves them and how the page learns that it did.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Raised when such a download has ended: {url: the address the page offered,
// error: null once the file is written, else why it is not}.
inline constexpr const char* kDownloadFinishedEvent = "download://finished";

// The user's download folder: XDG_DOWNLOAD_DIR from the environment, else the
// one the desktop's user directories name, else ~/Downloads. A relative or
// empty value counts as none.
std::filesystem::path download_folder(const char* environment_value, const char* user_dirs_value,
                                      const std::filesystem::path& home);

// The page's suggested name as one file name inside the folder: separators and
// control characters become "_"; nothing, "." or ".." becomes "download".
std::string download_file_name(std::string_view suggested);

// folder/name, or, while a file of that name exists, the name with " (1)",
// " (2)", ... before its extension, so no file is overwritten.
std::filesystem::path unused_download_path(const std::filesystem::path& folder, const std::string& name,
                                           const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace platform
