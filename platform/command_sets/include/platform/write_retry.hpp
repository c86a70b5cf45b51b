#pragma once
// When a store file whose write failed is written again. The first retry comes
// soon, as a full disk is often freed at once; later ones back off, so that a
// disk that stays full is not written to several times a second.
#include <algorithm>
#include <chrono>

namespace platform {

class WriteRetry {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstDelay{500};
    static constexpr std::chrono::milliseconds kLongestDelay{30000};

    // A write failed at `now`: the time of the next attempt. Each failure in a
    // row doubles the delay, up to kLongestDelay.
    Clock::time_point failed(Clock::time_point now) {
        delay_ = delay_.count() == 0 ? kFirstDelay : std::min(delay_ * 2, kLongestDelay);
        return now + delay_;
    }
    // A write succeeded: the next failure starts again at kFirstDelay.
    void succeeded() { delay_ = std::chrono::milliseconds(0); }
    bool failing() const { return delay_.count() != 0; }

private:
    std::chrono::milliseconds delay_{0};
};

}  // namespace platform
