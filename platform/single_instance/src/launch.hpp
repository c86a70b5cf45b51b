#pragma once
// How a launch starts: it hands its arguments over to the running instance, or
// it becomes the running instance, holding the hand-over lock of its runtime
// folder and the lock of its data folder.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "data_folder_lock.hpp"
#include "instance_guard.hpp"

namespace platform::single_instance {

enum class LaunchRole {
    run,               // this launch is the running instance
    handed_over,       // the running instance has taken this launch's message
    unanswered,        // an instance holds the runtime folder's lock but took no hand-over in time
    data_folder_busy,  // an instance reached through another runtime folder runs on the data folder
};

struct Launch {
    LaunchRole role = LaunchRole::run;
    std::unique_ptr<PrimaryGuard> hand_overs;  // for run, unless the runtime folder cannot be used
    DataFolderLock data_lock;                  // held for run
};

// Without a usable runtime folder (absent, or its lock file unusable) the data
// folder's lock alone guards the run; such a run receives no hand-overs. A
// launch that finds the data folder taken waits give_up_after for it and leaves
// nothing behind in its runtime folder. Throws std::runtime_error when the data
// folder cannot be locked at all.
Launch start_instance(const std::optional<std::filesystem::path>& runtime_folder,
                      const std::filesystem::path& data_folder, const GuardNames& names, const HandOver& own,
                      Deliver deliver, std::chrono::milliseconds give_up_after = kHandOverTimeout);

}  // namespace platform::single_instance
