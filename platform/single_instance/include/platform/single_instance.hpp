#pragma once
// One running instance per user: a later launch hands its working directory and
// arguments to the running one and exits; deep links reach the pages as events.
#include <string>
#include <vector>

#include "platform/plugin.hpp"

namespace platform {

// Runs on the UI thread of the running instance for every hand-over.
using SecondInstanceCallback =
    void (*)(AppHandle& app, std::vector<std::string> args, std::string cwd);

// Plugin "single-instance". Its initialisation exits the process with code 0
// after handing over `args` (the program's arguments as main received them, the
// executable first), when another instance is already running; with code 1 and
// one line on standard error when that instance does not answer in time, or
// when an instance that uses another runtime folder runs on the same
// application-data folder. The running instance holds a lock in that folder
// for its whole run; it fails to initialise when it cannot take one.
Plugin single_instance_plugin(SecondInstanceCallback callback, std::vector<std::string> args);

// Plugin "deep-link": reads its settings from the configuration key "deep-link",
// records the start-up link found in `args` (as main received them) and offers
// the command set "deep-link".
Plugin deep_link_plugin(std::vector<std::string> args);

// The deep-link rule on a hand-over: exactly [executable, URL of a configured
// scheme] sets the current link and raises "deep-link://new-url" with [URL].
void apply_deep_link_rule(AppHandle& app, const std::vector<std::string>& args);

}  // namespace platform
