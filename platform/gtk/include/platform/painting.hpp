#pragma once
// How page processes paint, shared by the shell and the start-up benchmark's
// bare window so that both paint the same way.

namespace platform {

// Paints pages on the CPU where GL is software-rendered. Call before any
// thread or page process starts.
void choose_page_painting();

}  // namespace platform
