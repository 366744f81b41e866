#include "runtime/tick_wrap.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/key.h"
#include "runtime/time_segment.h"

namespace {

struct WrapCase {
  int32_t a;
  int32_t b;
  int32_t difference;
  int32_t sum;
};

// Worked out on 32-bit words: INT32_MIN - 1 is 0x7FFFFFFF, INT32_MAX + 1 is 0x80000000.
constexpr WrapCase CASES[] = {
    {10, 3, 7, 13},
    {-5, 7, -12, 2},
    {INT32_MIN, 1, INT32_MAX, INT32_MIN + 1},
    {INT32_MAX, -1, INT32_MIN, INT32_MAX - 1},
    {INT32_MAX, 1, INT32_MAX - 1, INT32_MIN},
    {0, INT32_MIN, INT32_MIN, INT32_MIN},
};

TEST(TickWrap, DifferencesAndSumsKeepTheLow32Bits) {
  for (const WrapCase& c : CASES) {
    EXPECT_EQ(tick_difference(c.a, c.b), c.difference) << c.a << " " << c.b;
    EXPECT_EQ(tick_sum(c.a, c.b), c.sum) << c.a << " " << c.b;
  }
}

// A time segment keeps a key's time relative to its offset and gives it back absolute: both
// ways wrap, so a key added at any tick reads back at that tick.
TEST(TickWrap, SegmentKeysReadBackAtTheirTickWhateverTheOffset) {
  for (const WrapCase& c : CASES) {
    TimeSegmentC segment;
    segment.set_offset(c.b);
    KeyC* key = segment.add_key(c.a);
    EXPECT_EQ(key->time(), c.difference) << c.a << " " << c.b;
    EXPECT_EQ(segment.get_key_time(0), c.a) << c.a << " " << c.b;
    EXPECT_EQ(segment.find_key(c.a), key);
  }
}

// Keys added near the ends of the range with an offset that carries them past the other end:
// stored relative to the offset they wrap (200,000,000 + 2,000,000,000 is -2,094,967,296 as a
// 32-bit word, 1,200,000,000 + 2,000,000,000 is -1,094,967,296), and the tick between them
// wraps alike (-1,294,967,296), so the segment is visible there. Taken in 64 bits the tick
// would land at 3,000,000,000, past both keys. With the signs turned round the keys wrap to
// 1,094,967,296 and 2,094,967,296 and the tick to 1,294,967,296.
TEST(TickWrap, SegmentIsVisibleBetweenKeysWhoseTimesWrapped) {
  struct VisibleCase {
    int32_t offset;
    int32_t on;
    int32_t off;
    int32_t between;
    int32_t stored_on;
    int32_t stored_off;
    int32_t stored_between;
  };
  constexpr VisibleCase VISIBLE_CASES[] = {
      {-2000000000, 200000000, 1200000000, 1000000000, -2094967296, -1094967296, -1294967296},
      {2000000000, -1200000000, -200000000, -1000000000, 1094967296, 2094967296, 1294967296},
  };
  for (const VisibleCase& c : VISIBLE_CASES) {
    TimeSegmentC segment;
    segment.set_offset(c.offset);
    segment.add_key(c.off);
    segment.add_key(c.on);
    ASSERT_EQ(segment.get_key(0)->time(), c.stored_on) << c.offset;
    ASSERT_EQ(segment.get_key(1)->time(), c.stored_off) << c.offset;
    EXPECT_EQ(tick_difference(c.between, c.offset), c.stored_between) << c.offset;
    EXPECT_TRUE(segment.is_visible(c.between)) << c.offset;
    EXPECT_TRUE(segment.is_visible(c.on)) << c.offset;
    EXPECT_FALSE(segment.is_visible(c.off)) << c.offset;
    EXPECT_FALSE(segment.is_visible(tick_difference(c.on, 1))) << c.offset;
  }
}

}  // namespace
