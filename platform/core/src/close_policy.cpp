/*
 * Runs the closing of the window as a state machine that neither saves nor waits itself: the
 * caller saves, reports the outcome with the time and carries out the returned Step. A failed save
 * leads from idle to retrying, a failure at the deadline to asking, and closing or dismissing back
 * to idle. A call that does not fit the current state gets stay and changes nothing.
 */
#include "platform/close_policy.hpp"

#include <algorithm>

namespace platform {

using Step = ClosePolicy::Step;

Step ClosePolicy::close_requested(Clock::time_point now, const std::optional<std::string>& failure) {
    if (state_ != State::idle) return Step::stay();
    return start(now, failure);
}

Step ClosePolicy::retried(Clock::time_point now, const std::optional<std::string>& failure) {
    if (state_ != State::retrying) return Step::stay();
    if (!failure) return idle(Step::close());
    if (now >= give_up_at_) {
        state_ = State::asking;
        return Step::ask(*failure);
    }
    // The last retry is pulled in to the deadline: for a close begun at 0 ms, a failure at 2700 ms
    // retries at 3000, not 3200.
    return Step::retry(std::min(now + retry_every, give_up_at_));
}

Step ClosePolicy::retry_chosen(Clock::time_point now, const std::optional<std::string>& failure) {
    if (state_ != State::asking) return Step::stay();
    return start(now, failure);
}

Step ClosePolicy::close_anyway() {
    if (state_ != State::asking) return Step::stay();
    return idle(Step::close());
}

Step ClosePolicy::dismissed() {
    if (state_ != State::asking) return Step::stay();
    return idle(Step::stay());
}

Step ClosePolicy::start(Clock::time_point now, const std::optional<std::string>& failure) {
    if (!failure) return idle(Step::close());
    state_ = State::retrying;
    give_up_at_ = now + retry_for;
    return Step::retry(now + retry_every);
}

Step ClosePolicy::idle(Step step) {
    state_ = State::idle;
    return step;
}

}  // namespace platform
