#pragma once
#include <string>
#include <vector>

#include "platform/plugin.hpp"

namespace zelbora {

// Starts the program with its arguments as main received them, the executable
// first; does not return while it runs.
[[noreturn]] void run(std::vector<std::string> args);

// A later launch handed over its arguments (executable first) and working directory.
void handle_second_instance(platform::AppHandle& app, std::vector<std::string> args, std::string cwd);

}  // namespace zelbora
