/*
 * Plays timed sequences of close requests, save retries and user answers through a ClosePolicy and
 * compares the full list of its replies with the expected one. The policy keeps its state from one
 * event to the next, so the order of events within a case matters, while a new case starts with a
 * new policy. Times are handed in as arguments, so nothing here waits.
 */
#include "platform/close_policy.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

using Kind = ClosePolicy::Step::Kind;
using std::chrono::milliseconds;

// One thing that happens to the policy, after `at` ms, with the outcome of the
// save made just before (empty: nothing left unsaved).
struct Event {
    // Each value selects one policy method in the switch at the end of the test; the last two take
    // neither a time nor a save outcome.
    enum class What { close, retried, retry_chosen, close_anyway, dismissed };
    Event(What what, int at, std::optional<std::string> failure = std::nullopt)
        : what(what), at(at), failure(std::move(failure)) {}
    What what;
    int at;
    std::optional<std::string> failure;
};

// What the policy answered: the kind, the retry time in ms, the reason asked about.
struct Answer {
    // A retry time of -1 means there is none, so expected answers of the other kinds can leave it
    // out.
    Answer(Kind kind, int retry_at = -1, std::string reason = {})
        : kind(kind), retry_at(retry_at), reason(std::move(reason)) {}
    Kind kind;
    int retry_at;
    std::string reason;
    // Compares all three fields, so a stray reason on a close or stay answer fails the case too.
    bool operator==(const Answer&) const = default;
};

// GoogleTest finds this overload through the namespace of Answer and uses it to show the lists
// when a comparison fails.
void PrintTo(const Answer& a, std::ostream* os) {
    // Indexed by the numeric value of Kind, so the names must stand in the order of its
    // enumerators.
    const char* kinds[] = {"close", "retry", "ask", "stay"};
    *os << kinds[static_cast<int>(a.kind)];
    if (a.retry_at >= 0) *os << " at " << a.retry_at;
    if (!a.reason.empty()) *os << " \"" << a.reason << "\"";
}

TEST(ClosePolicy, TriesToSaveForAFewSecondsAndOnlyThenAsks) {
    using W = Event::What;
    // Taken from the policy, so most expected times follow when its constants change. Fixed times
    // such as 9000 do not: they lie after the question only while span is smaller than that.
    const int every = static_cast<int>(ClosePolicy::retry_every.count());
    const int span = static_cast<int>(ClosePolicy::retry_for.count());
    const std::string full = "cannot replace zelbora.json: No space left on device";
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<Answer> expected;
    };
    // Retries every `every` ms from the close at 0 until `span`, then asks.
    std::vector<Event> failing_until_asked{{W::close, 0, full}};
    std::vector<Answer> retries_then_ask;
    // The failure at 0 is answered with a retry at `every`, the failure there with a retry one
    // step later, and so on; the failure at span brings the question, added after the loop. This
    // needs span to be a multiple of `every`, or the last failure would fall short of span.
    for (int at = every; at <= span; at += every) {
        retries_then_ask.push_back({Kind::retry, at});
        failing_until_asked.push_back({W::retried, at, full});
    }
    retries_then_ask.push_back({Kind::ask, -1, full});
    // Like and_then below, this takes its lists by value, so the shared failing sequence is still
    // intact for the next case.
    const auto then = [](std::vector<Event> events, std::vector<Event> more) {
        events.insert(events.end(), more.begin(), more.end());
        return events;
    };
    const auto and_then = [](std::vector<Answer> answers, std::vector<Answer> more) {
        answers.insert(answers.end(), more.begin(), more.end());
        return answers;
    };

    // Three rules are easy to miss in these rows. After a failure at span - 100 the next retry is
    // at span, not a full `every` later. A second close during the retries gets stay even though
    // its own save left nothing unsaved. A chosen retry that fails at 9000 starts a new period, so
    // the question returns at 9000 + span.
    const std::vector<Case> cases = {
        {"everything saved: closes at once", {{W::close, 0}}, {{Kind::close}}},
        {"a failed save that works on the first retry closes then",
         {{W::close, 0, full}, {W::retried, every}},
         {{Kind::retry, every}, {Kind::close}}},
        {"saves failing throughout: retries until the time is up, then asks with the last error",
         failing_until_asked, retries_then_ask},
        {"a late retry is not pushed past the time to ask",
         {{W::close, 0, full}, {W::retried, span - 100, full}, {W::retried, span, "other error"}},
         {{Kind::retry, every}, {Kind::retry, span}, {Kind::ask, -1, "other error"}}},
        {"closing again while retrying or asking changes nothing",
         {{W::close, 0, full}, {W::close, 100}, {W::retried, span, full}, {W::close, span + 100}},
         {{Kind::retry, every}, {Kind::stay}, {Kind::ask, -1, full}, {Kind::stay}}},
        {"close anyway closes without the change",
         then(failing_until_asked, {{W::close_anyway, 9000}}), and_then(retries_then_ask, {{Kind::close}})},
        {"retry that saves closes",
         then(failing_until_asked, {{W::retry_chosen, 9000}}), and_then(retries_then_ask, {{Kind::close}})},
        {"retry that fails tries for a few seconds again before asking again",
         then(failing_until_asked, {{W::retry_chosen, 9000, full}, {W::retried, 9000 + span - 1, full},
                                    {W::retried, 9000 + span, full}}),
         and_then(retries_then_ask,
                  {{Kind::retry, 9000 + every}, {Kind::retry, 9000 + span}, {Kind::ask, -1, full}})},
        {"putting the question away keeps the window, and the next close starts over",
         then(failing_until_asked, {{W::dismissed, 9000}, {W::close, 10000, full}, {W::retried, 10000 + every}}),
         and_then(retries_then_ask, {{Kind::stay}, {Kind::retry, 10000 + every}, {Kind::close}})},
        {"answers without a question change nothing",
         {{W::close_anyway, 0}, {W::retry_chosen, 0}, {W::dismissed, 0}, {W::retried, 0, full}, {W::close, 0}},
         {{Kind::stay}, {Kind::stay}, {Kind::stay}, {Kind::stay}, {Kind::close}}},
    };
    // Any start would do, since the policy sees only the times passed to it and the answers are
    // converted back relative to this one.
    const ClosePolicy::Clock::time_point start{};
    for (const auto& c : cases) {
        ClosePolicy policy;
        std::vector<Answer> answers;
        for (const Event& e : c.events) {
            const auto now = start + milliseconds(e.at);
            ClosePolicy::Step step;
            switch (e.what) {
                case W::close: step = policy.close_requested(now, e.failure); break;
                case W::retried: step = policy.retried(now, e.failure); break;
                case W::retry_chosen: step = policy.retry_chosen(now, e.failure); break;
                case W::close_anyway: step = policy.close_anyway(); break;
                case W::dismissed: step = policy.dismissed(); break;
            }
            // The step's time is read for a retry alone; the other kinds get the same -1 that
            // Answer uses by default.
            const int retry_at = step.kind == Kind::retry
                                     ? static_cast<int>(
                                           std::chrono::duration_cast<milliseconds>(step.retry_at - start).count())
                                     : -1;
            answers.push_back({step.kind, retry_at, step.reason});
        }
        EXPECT_EQ(answers, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace platform
