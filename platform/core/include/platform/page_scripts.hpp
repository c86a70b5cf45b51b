#pragma once
// Scripts the shell adds at document start to the top frame of every page.
#include <string>

namespace platform {

// window.__ZELBORA__ (invoke, listen); the token is this run's secret that
// every message from the bridge carries.
std::string bridge_script(const std::string& token);

// Presses on elements marked data-zelbora-drag-region move or maximise the window.
const std::string& drag_script();

}  // namespace platform
