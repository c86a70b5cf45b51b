/*
 * Answers the end of a page process with a reload, or gives up when the previous end was less than
 * repeat_window ago.
 */
#include "platform/page_crash_policy.hpp"

namespace platform {

PageCrashPolicy::Action PageCrashPolicy::on_process_ended(Clock::time_point now) {
    const bool again_soon = last_end_ && now - *last_end_ < repeat_window;
    // Stored when giving up too, so the next end is measured from this one.
    last_end_ = now;
    return again_soon ? Action::give_up : Action::reload;
}

}  // namespace platform
