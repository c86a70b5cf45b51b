#pragma once
// The message a later launch sends to the running instance: its working
// directory and its arguments, "|"-joined, with a trailing NUL.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::single_instance {

// Tag of a hand-over; messages with any other tag are answered and ignored.
inline constexpr uint32_t kHandOverTag = 1542;

struct HandOver {
    std::string cwd;
    std::vector<std::string> args;
};

// cwd, "|", the arguments joined by "|", then one NUL byte. The format has no
// escaping: an argument holding "|" arrives as two.
std::string encode_hand_over(const HandOver& message);

// Reads up to the first NUL, replaces invalid UTF-8 with U+FFFD and splits at
// every "|": the first piece is the working directory, the rest the arguments.
HandOver decode_hand_over(std::string_view data);

// The working directory as UTF-8 text; empty when unreadable or not UTF-8.
std::string working_directory_text();

}  // namespace platform::single_instance
