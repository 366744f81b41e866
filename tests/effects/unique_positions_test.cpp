// Grouping a vertex array by position: first appearance order, bit-for-bit equality, and work
// that grows with the vertices, not with their square.

#include "engine/effects/unique_positions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using zel::UniquePositions;
using zel::Vector3f;

TEST(UniquePositions, EntriesComeInOrderOfFirstAppearanceComparedBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Vector3f> positions = {
      {1, 2, 3}, {0, 0, 0}, {1, 2, 3}, {-0.0f, 0, 0}, {nan, 0, 0}, {0, 0, 0}, {nan, 0, 0},
      {3, 2, 1},
  };
  const UniquePositions unique =
      UniquePositions::Of(positions.data(), static_cast<int32_t>(positions.size()));
  // -0 is not 0, and a NaN is the same as another with its bits.
  EXPECT_EQ(unique.First, (std::vector<int32_t>{0, 1, 3, 4, 7}));
  EXPECT_EQ(unique.EntryOf, (std::vector<int32_t>{0, 1, 0, 2, 3, 1, 3, 4}));
  EXPECT_TRUE(UniquePositions::Of(nullptr, 3).First.empty());
  EXPECT_TRUE(UniquePositions::Of(positions.data(), 0).EntryOf.empty());
}

TEST(UniquePositions, TheWorkGrowsWithTheVertices) {
  // 40,000 vertices: 20,000 positions on a small grid (coordinates that share their high
  // bits), each twice. A scan of the entries found so far would compare 400 million
  // times.
  constexpr int32_t kSide = 200;
  std::vector<Vector3f> positions;
  for (int32_t copy = 0; copy < 2; ++copy) {
    for (int32_t i = 0; i < kSide * kSide / 2; ++i) {
      positions.push_back({0.01f * static_cast<float>(i % kSide),
                           0.01f * static_cast<float>(i / kSide), 0.5f});
    }
  }
  const auto count = static_cast<int32_t>(positions.size());
  const UniquePositions unique = UniquePositions::Of(positions.data(), count);
  ASSERT_EQ(unique.First.size(), static_cast<size_t>(count / 2));
  for (int32_t i = 0; i < count; ++i) {
    ASSERT_EQ(unique.EntryOf[static_cast<size_t>(i)], i % (count / 2)) << i;
  }
  EXPECT_LE(unique.Comparisons, 2 * static_cast<int64_t>(count));
}
