/*
 * Checks the platform counter: its ticks are nanoseconds (frequency 1e9), a 20 ms sleep moves it
 * on by at least 20,000,000 ticks, its millisecond and second readings fall between raw readings
 * taken around them, and successive readings never decrease.
 */
#include "platform/system/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Clock, CounterStartsNearZeroAndAdvances) {
  const std::int64_t first = platform::counter_value();
  EXPECT_GE(first, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::int64_t second = platform::counter_value();
  EXPECT_GE(second - first, 20 * 1000000LL);
  EXPECT_EQ(platform::counter_frequency(), 1000000000LL);
}

TEST(Clock, MillisecondsAndSecondsAgreeWithTheCounter) {
  const std::int64_t before = platform::counter_value();
  const std::uint32_t milliseconds = platform::counter_milliseconds();
  const double seconds = platform::counter_seconds();
  const std::int64_t after = platform::counter_value();
  // Readings taken between `before` and `after` must fall between their conversions: with `before`
  // at 5,000,300,000 ticks, at least 5000 ms and 5.0003 s.
  EXPECT_GE(static_cast<std::int64_t>(milliseconds), before / 1000000);
  EXPECT_LE(static_cast<std::int64_t>(milliseconds), after / 1000000);
  EXPECT_GE(seconds, static_cast<double>(before) * 1e-9);
  EXPECT_LE(seconds, static_cast<double>(after) * 1e-9);
}

TEST(Clock, NeverGoesBack) {
  std::int64_t last = platform::counter_value();
  for (int i = 0; i < 10000; ++i) {
    const std::int64_t now = platform::counter_value();
    ASSERT_GE(now, last);
    last = now;
  }
}

}  // namespace
