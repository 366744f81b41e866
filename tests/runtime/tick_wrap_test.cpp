#include "runtime/tick_wrap.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/file_key.h"
#include "runtime/file_param.h"
#include "runtime/key.h"
#include "runtime/key_controller.h"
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

// A file's own time is the effect's time, or the time since the key in force, plus the offset,
// wrapped as every sum of ticks is, then scaled: 500,000,000 + 2,000,000,000 is -1,794,967,296
// as a 32-bit word, and -500,000,000 - 2,000,000,000 is 1,794,967,296, whose half is
// 897,483,648. From a key at 2,000,000,000, tick -2,000,000,000 lies 294,967,296 after it
// (-4,000,000,000 wrapped); from a key at -1,000,000,000, tick 1,000,000,000 plus an offset of
// 1,500,000,000 is -794,967,296 (3,500,000,000 wrapped). Each is a float exactly. Taken in 64
// bits the three sums outside the int range would read INT32_MIN, and the half -1,250,000,000.
TEST(TickWrap, AFilesOwnTimeWrapsAsTicksDo) {
  struct LocalCase {
    bool keyed;
    int32_t key_time;
    int32_t offset;
    float scale;
    int32_t tick;
    int32_t local;
  };
  constexpr LocalCase LOCAL_CASES[] = {
      {false, 0, 2000000000, 1.0f, 500000000, -1794967296},
      {false, 0, -2000000000, 0.5f, -500000000, 897483648},
      {true, 2000000000, 0, 1.0f, -2000000000, 294967296},
      {true, -1000000000, 1500000000, 1.0f, 1000000000, -794967296},
  };
  for (const LocalCase& c : LOCAL_CASES) {
    FileHandleC* file = nullptr;
    int local = 0;
    if (c.keyed) {
      KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_FILE);
      auto* key = static_cast<FileKeyC*>(controller->add_key_at_time(c.key_time));
      key->set_offset(c.offset);
      key->set_scale(c.scale);
      controller->eval_file(file, local, c.tick);
      controller->release();
    } else {
      FileParamC* param =
          FileParamC::create(nullptr, "File", SUPERCLASS_NONE, CLASS_NONE, 0, 8, true);
      param->set_time_offset(0, c.offset);
      param->set_time_scale(0, c.scale);
      param->get_file(c.tick, file, local);
      param->release();
    }
    EXPECT_EQ(local, c.local) << c.key_time << " " << c.offset << " " << c.tick;
  }
}

}  // namespace
