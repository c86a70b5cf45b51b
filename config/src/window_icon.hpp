#pragma once
#include "config/application_context.hpp"

namespace config {

// A graduation cap in dark greys on a transparent ground.
WindowIcon draw_window_icon();

}  // namespace config
