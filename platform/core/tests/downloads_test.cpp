/*
 * Checks how a download gets its path: the folder is chosen, the suggested name is turned into a
 * plain file name, and a number is added if that path is taken. The environment value, the user
 * directory and the existence check are passed in, so the tests need no real files.
 */
#include "platform/downloads.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace platform {
namespace {

TEST(Downloads, FolderComesFromTheEnvironmentThenTheUserDirectoriesThenHome) {
    struct Case {
        const char* environment;
        const char* user_dirs;
        const char* expected;
    };
    // An empty or relative environment value counts as unset. A relative user directory is passed
    // over too, which leaves Downloads under the home folder.
    const std::vector<Case> cases = {
        {"/tmp/bajadas", "/home/ana/Descargas", "/tmp/bajadas"},
        {nullptr, "/home/ana/Descargas", "/home/ana/Descargas"},
        {"", "/home/ana/Descargas", "/home/ana/Descargas"},
        {"relativo/bajadas", "/home/ana/Descargas", "/home/ana/Descargas"},
        {nullptr, nullptr, "/home/ana/Downloads"},
        {nullptr, "Descargas", "/home/ana/Downloads"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(download_folder(c.environment, c.user_dirs, "/home/ana"), c.expected)
            << (c.environment ? c.environment : "(unset)") << " / " << (c.user_dirs ? c.user_dirs : "(unset)");
}

TEST(Downloads, FileNameStaysInsideTheFolder) {
    // Slashes, backslashes, newlines and NUL turn into underscores one for one, while spaces and
    // accented letters stay. The explicit length of 10 is needed because a plain literal would end
    // at the NUL.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"db_storage_2026-12-15.json", "db_storage_2026-12-15.json"},
        {"../../.bashrc", ".._.._.bashrc"},
        {"/etc/passwd", "_etc_passwd"},
        {"a\\b.json", "a_b.json"},
        {std::string("a\nb\0c.json", 10), "a_b_c.json"},
        {"ramos año.json", "ramos año.json"},
        {"", "download"},
        {".", "download"},
        {"..", "download"},
    };
    for (const auto& [suggested, expected] : cases) EXPECT_EQ(download_file_name(suggested), expected) << suggested;
}

TEST(Downloads, NeverOverwritesAFile) {
    const std::set<std::filesystem::path> taken = {
        "/d/db.json", "/d/db (1).json", "/d/notas", "/d/.config", "/d/a.tar.gz",
    };
    const auto exists = [&](const std::filesystem::path& p) { return taken.contains(p); };
    // The number goes before the last extension and rises until the path is free: db.json and db
    // (1).json are taken, so db (2).json is next. A leading dot starts no extension, hence .config
    // (1).
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"libre.json", "/d/libre.json"},
        {"db.json", "/d/db (2).json"},
        {"notas", "/d/notas (1)"},
        {".config", "/d/.config (1)"},
        {"a.tar.gz", "/d/a.tar (1).gz"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(unused_download_path("/d", name, exists), expected) << name;
}

}  // namespace
}  // namespace platform
