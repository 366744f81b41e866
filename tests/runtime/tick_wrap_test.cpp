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

}  // namespace
