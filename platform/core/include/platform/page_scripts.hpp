#pragma once
// Scripts the shell adds at document start to the top frame of the app's pages.
#include <string>

namespace platform {

// window.__ZELBORA__ (invoke, listen), in the page's own script world.
const std::string& bridge_script();

// The courier that carries the bridge's calls to the native side, run in the
// shell's own script world; the token is this run's secret that every message
// it posts carries.
std::string courier_script(const std::string& token);

// Presses on elements marked data-zelbora-drag-region move or maximise the window.
const std::string& drag_script();

}  // namespace platform
