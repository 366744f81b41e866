/*
 * Checks how TimeContextC turns tempo and beat division into a tick rate (120 and 4 give 2048
 * ticks a second, 90 and 3 give 1152). It also checks conversion between ticks and frames at a
 * given frame rate, the zero cases, copying of the host value, and how ticks_from_milliseconds
 * truncates and wraps.
 */
#include "runtime/time_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(TimeContext, DefaultSceneTimingGives2048TicksPerSecond) {
  const TimeContextC time(120, 4, 2);
  EXPECT_EQ(time.get_ticks_per_second(), 2048.0);
  EXPECT_EQ(time.get_seconds_per_tick(), 1.0 / 2048.0);
  // Frames over the frame rate give seconds: 1 frame at 1 a second is 1 s, or 2048 ticks, and 2048
  // ticks at 1024 frames a second are 1024 frames.
  EXPECT_EQ(time.frame_to_tick(1.0, 1.0), 2048.0);
  EXPECT_EQ(time.tick_to_frame(2048.0, 1024.0), 1024.0);
  // The scene bridge works in 1/1024 s.
  EXPECT_EQ(time.frame_to_tick(1.5 * 1024, 1024.0), 3072.0);
  EXPECT_EQ(time.get_tempo(), 120);
  EXPECT_EQ(time.get_beat_division(), 4);
  EXPECT_EQ(time.get_timing_word(), 2);
}

TEST(TimeContext, TimingWordDoesNotChangeTheRate) {
  // The third argument is read back as given, and every value tried, negative ones included,
  // leaves the rate at 2048.
  for (int32_t word : {0, 1, 2, 7, -3}) {
    const TimeContextC time(120, 4, word);
    EXPECT_EQ(time.get_ticks_per_second(), 2048.0) << word;
    EXPECT_EQ(time.get_timing_word(), word);
  }
  EXPECT_EQ(TimeContextC(90, 3, 2).get_ticks_per_second(), 1152.0);
}

TEST(TimeContext, ZeroValuesNeverDivideByZero) {
  const struct {
    int32_t tempo, division;
  } cases[] = {{0, 4}, {120, 0}, {0, 0}};
  for (const auto& c : cases) {
    const TimeContextC time(c.tempo, c.division, 2);
    EXPECT_EQ(time.get_ticks_per_second(), 0.0);
    EXPECT_EQ(time.get_seconds_per_tick(), 0.0);
    EXPECT_EQ(time.tick_to_frame(100.0, 1024.0), 0.0);
    EXPECT_EQ(time.frame_to_tick(5.0, 1.0), 0.0);
    EXPECT_EQ(ticks_from_milliseconds(60000.0, time.get_ticks_per_second()), 0);
  }
  // A frame rate of zero also gives zero ticks, even with a valid tempo and division.
  EXPECT_EQ(TimeContextC(120, 4, 2).frame_to_tick(5.0, 0.0), 0.0);
}

TEST(TimeContext, HostValueAndCopies) {
  TimeContextC time(120, 4, 2);
  EXPECT_EQ(time.get_host_value(), 0u);
  time.set_host_value(1);
  TimeContextC copy(60, 1, 1);
  copy = time;
  EXPECT_EQ(copy.get_host_value(), 1u);
  EXPECT_EQ(copy.get_ticks_per_second(), 2048.0);
}

TEST(TimeContext, MillisecondsToTicksTruncatesAndKeepsTheLow32Bits) {
  const struct {
    double ms;
    double rate;
    int32_t ticks;
  } cases[] = {
      {0.0, 2048.0, 0},
      {1000.0, 2048.0, 2048},
      {0.9, 2048.0, 1},      // 1.8432 truncated
      {-0.9, 2048.0, -1},    // toward zero
      {999.99, 2048.0, 2047},
      {1000.0 * 1048576.0 * 4.0, 1024.0, 0},  // 2^32 ticks: low 32 bits are 0
      {1000.0 * (2147483648.0 + 5.0), 1.0, std::numeric_limits<int32_t>::min() + 5},
      {std::numeric_limits<double>::quiet_NaN(), 2048.0, 0},
      {std::numeric_limits<double>::infinity(), 2048.0, 0},
      {1e300, 2048.0, 0},
  };
  for (const auto& c : cases) {
    // Non-finite and far out-of-range results give 0, while 1000 s past 2^31 at one tick a second
    // gives 2^31 + 5 ticks, whose low 32 bits read INT32_MIN + 5.
    EXPECT_EQ(ticks_from_milliseconds(c.ms, c.rate), c.ticks) << c.ms << " ms at " << c.rate;
  }
}

}  // namespace
