/*
 * Checks the delays that WriteRetry hands out after failed writes and that a success resets them.
 * Time points are passed in, so the tests never wait.
 */
#include "platform/write_retry.hpp"

#include <gtest/gtest.h>

namespace {

using platform::WriteRetry;
using std::chrono::milliseconds;

TEST(WriteRetry, BacksOffFromHalfASecondDoublingUpToThirtySeconds) {
    WriteRetry retry;
    EXPECT_FALSE(retry.failing());
    // The clock is ours: each failure is at a chosen time point.
    WriteRetry::Clock::time_point now{};
    const std::vector<milliseconds> delays = {milliseconds(500),   milliseconds(1000),  milliseconds(2000),
                                              milliseconds(4000),  milliseconds(8000),  milliseconds(16000),
                                              milliseconds(30000), milliseconds(30000), milliseconds(30000)};
    for (size_t i = 0; i < delays.size(); ++i) {
        SCOPED_TRACE(i);
        // Each attempt comes a little after the previous deadline. Were the delay counted from
        // that deadline instead of from now, the difference below would come out 123 ms short.
        now += milliseconds(123);
        const auto next = retry.failed(now);
        EXPECT_EQ(next - now, delays[i]);
        EXPECT_TRUE(retry.failing());
        now = next;
    }
}

TEST(WriteRetry, ASuccessStartsTheBackOffAgain) {
    WriteRetry retry;
    WriteRetry::Clock::time_point now{};
    retry.failed(now);
    retry.failed(now);
    retry.failed(now);
    retry.succeeded();
    EXPECT_FALSE(retry.failing());
    // Without the reset this fourth failure would get 4000 ms.
    EXPECT_EQ(retry.failed(now) - now, WriteRetry::kFirstDelay);
}

}  // namespace
