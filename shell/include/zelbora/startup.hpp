#pragma once
#include <string>
#include <vector>

#include "platform/plugin.hpp"

namespace zelbora {

// Which executable runs: the shipped program, or the end-to-end test program
// (which also takes WebDriver control from ZELBORA_AUTOMATION=1).
enum class Build { shipped, end_to_end_tests };

// Starts the program with its arguments as main received them, the executable
// first; does not return while it runs.
[[noreturn]] void run(std::vector<std::string> args, Build build);

// A later launch handed over its arguments (executable first) and working directory.
void handle_second_instance(platform::AppHandle& app, std::vector<std::string> args, std::string cwd);

}  // namespace zelbora
