#pragma once
// What the shell does when the web view's page process ends: the store lives in
// this process, so a reload of the start page loses nothing; a page that dies
// again soon after is not reloaded in a loop.
#include <chrono>
#include <optional>

namespace platform {

class PageCrashPolicy {
public:
    using Clock = std::chrono::steady_clock;
    enum class Action { reload, give_up };

    // A second end within this time of the previous one gives up.
    static constexpr std::chrono::seconds repeat_window{30};

    Action on_process_ended(Clock::time_point now);

private:
    std::optional<Clock::time_point> last_end_;
};

}  // namespace platform
