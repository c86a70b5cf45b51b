#pragma once
// What closing the window does while changes could not be saved: the store is
// tried again for a few seconds, and only then is the user asked, so a change
// is dropped only when the user chooses to close without it.
#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace platform {

class ClosePolicy {
public:
    using Clock = std::chrono::steady_clock;
    // How long a close keeps trying to save before it asks, and how often.
    static constexpr std::chrono::milliseconds retry_for{3000};
    static constexpr std::chrono::milliseconds retry_every{500};

    struct Step {
        enum class Kind {
            close,  // close the window now
            retry,  // save again at retry_at, then call retried
            ask,    // ask the user, showing reason
            stay,   // leave the window open and do nothing more
        };
        Kind kind = Kind::stay;
        Clock::time_point retry_at{};
        std::string reason;  // the error of the last save, for ask

        static Step close() { return with(Kind::close); }
        static Step retry(Clock::time_point at) {
            Step step = with(Kind::retry);
            step.retry_at = at;
            return step;
        }
        static Step ask(std::string reason) {
            Step step = with(Kind::ask);
            step.reason = std::move(reason);
            return step;
        }
        static Step stay() { return with(Kind::stay); }

    private:
        static Step with(Kind kind) {
            Step step;
            step.kind = kind;
            return step;
        }
    };

    // `failure` is what saving every unsaved change reported just before the
    // call: the error, or nullopt when nothing is left unsaved.

    // The user closed the window. While an earlier close is still saving or
    // asking, a further one changes nothing.
    Step close_requested(Clock::time_point now, const std::optional<std::string>& failure);
    // The save that a retry step asked for has been made.
    Step retried(Clock::time_point now, const std::optional<std::string>& failure);
    // The user chose "Reintentar": the close starts over, trying for a few seconds again.
    Step retry_chosen(Clock::time_point now, const std::optional<std::string>& failure);
    // The user chose to close without the unsaved changes.
    Step close_anyway();
    // The user put the question away without an answer: the window stays, and
    // the next close tries and asks again.
    Step dismissed();

private:
    Step start(Clock::time_point now, const std::optional<std::string>& failure);
    Step idle(Step step);

    enum class State { idle, retrying, asking };
    State state_ = State::idle;
    Clock::time_point give_up_at_{};
};

}  // namespace platform
