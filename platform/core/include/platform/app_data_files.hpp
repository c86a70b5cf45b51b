#pragma once
// Files the program keeps for itself in the application-data folder, beside the
// store files.

namespace platform {

// The running instance's lock on its data folder.
inline constexpr const char* kInstanceLockName = "instance.lock";

}  // namespace platform
