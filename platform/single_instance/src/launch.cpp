/*
 * Settles a launch in two steps. The runtime folder's guard comes first and may end the launch by
 * handing its message over; only a launch that goes on tries the data folder's lock.
 */
#include "launch.hpp"

namespace platform::single_instance {
namespace {

Launch not_running(LaunchRole role) {
    Launch launch;
    launch.role = role;
    return launch;
}

}  // namespace

Launch start_instance(const std::optional<std::filesystem::path>& runtime_folder,
                      const std::filesystem::path& data_folder, const GuardNames& names, const HandOver& own,
                      Deliver deliver, std::chrono::milliseconds give_up_after) {
    Launch launch;
    if (runtime_folder) {
        GuardStart guard = start_guard(*runtime_folder, names, own, std::move(deliver), give_up_after);
        if (guard.role == GuardRole::handed_over) return not_running(LaunchRole::handed_over);
        if (guard.role == GuardRole::unanswered) return not_running(LaunchRole::unanswered);
        // Null for GuardRole::ordinary: such a launch goes on to the data folder's lock alone and
        // receives no hand-overs.
        launch.hand_overs = std::move(guard.primary);
    }
    launch.data_lock = DataFolderLock::take(data_folder, give_up_after);
    // Giving up drops the runtime folder's guard, socket and lock, with launch.
    if (!launch.data_lock.held()) return not_running(LaunchRole::data_folder_busy);
    return launch;
}

}  // namespace platform::single_instance
