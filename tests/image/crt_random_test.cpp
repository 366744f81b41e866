#include "platform/system/crt_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct SeedCase {
  bool seeded;  // false: the state the generator starts with (1)
  uint32_t seed;
  std::vector<int> first_values;
};

// Worked by hand from state = state * 214013 + 2531011 (mod 2^32), result = (state >> 16)
// & 0x7FFF. srand(1): 1 * 214013 + 2531011 = 2745024 = 0x0029E2C0 -> 0x29 = 41; next
// 2745024 * 214013 + 2531011 = 587473352323 = 0x88_C823_F683 -> 0xC823F683 -> 0xC823 & 0x7FFF
// = 0x4823 = 18467; the rest continue the same way. srand(0): 2531011 = 0x00269EC3 -> 38.
const SeedCase kCases[] = {
    {false, 0, {41, 18467, 6334, 26500, 19169, 15724}},
    {true, 1, {41, 18467, 6334, 26500, 19169, 15724}},
    {true, 0, {38, 7719, 21238, 2437}},
    {true, 12345, {7584, 19164, 25795, 22125}},
    {true, 0xFFFFFFFFu, {35, 29739, 3374, 11141}},
};

}  // namespace

// The unseeded case must run first in this program so the generator is still in its start
// state; gtest runs tests of one file in order of definition.
TEST(CrtRandomTest, SequencesFollowTheRuntimeFormula) {
  for (const SeedCase& c : kCases) {
    if (c.seeded) platform::crt_srand(c.seed);
    for (size_t i = 0; i < c.first_values.size(); ++i) {
      EXPECT_EQ(platform::crt_rand(), c.first_values[i]) << "seed " << c.seed << " value " << i;
    }
  }
}

TEST(CrtRandomTest, ReseedingRepeatsTheSequenceAndValuesStayInRange) {
  platform::crt_srand(977);
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) {
    const int v = platform::crt_rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, platform::kCrtRandMax);
    first.push_back(v);
  }
  platform::crt_srand(977);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(platform::crt_rand(), first[i]);
}
