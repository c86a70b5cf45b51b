/*
 * Packs a hand-over into one byte string and unpacks it on the other side. "/home/u" with the
 * arguments "app" and "x" becomes "/home/u|app|x" and a NUL.
 */
#include "hand_over.hpp"

#include <filesystem>
#include <system_error>

#include <glib.h>

namespace platform::single_instance {

std::string encode_hand_over(const HandOver& message) {
    std::string data = message.cwd;
    for (const auto& arg : message.args) {
        data += '|';
        data += arg;
    }
    data += '\0';
    return data;
}

HandOver decode_hand_over(std::string_view data) {
    // Without a NUL, find() returns npos and the whole input is used.
    data = data.substr(0, data.find('\0'));
    // Repaired before splitting, so each piece is valid UTF-8.
    gchar* valid = g_utf8_make_valid(data.data(), static_cast<gssize>(data.size()));
    std::string text(valid);
    g_free(valid);

    HandOver message;
    std::vector<std::string> pieces;
    size_t start = 0;
    // Runs at least once, so even empty input yields one empty piece and front() below has an
    // element.
    for (;;) {
        size_t bar = text.find('|', start);
        pieces.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    message.cwd = std::move(pieces.front());
    message.args.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
    return message;
}

std::string working_directory_text() {
    std::error_code error;
    auto cwd = std::filesystem::current_path(error);
    if (error) return {};
    std::string text = cwd.string();
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ? text : std::string();
}

}  // namespace platform::single_instance
