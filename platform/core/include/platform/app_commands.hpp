#pragma once
// The built-in command set "app": facts about this program.
#include "platform/plugin.hpp"

namespace platform {

CommandSet app_command_set(const config::ApplicationContext& context);

}  // namespace platform
