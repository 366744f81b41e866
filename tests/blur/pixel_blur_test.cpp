// The blur's arithmetic on pixels in memory, with weights and results worked out by hand from
// the kernel's offsets: each round an equal-weight average, fractional offsets shared between
// two pixels, pixels past the edge repeating the edge pixel, alpha untouched.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "plugins/blur/blur_kernel.h"
#include "plugins/blur/pixel_blur.h"

namespace {

using TapList = std::vector<std::pair<int, int>>;  // offset, weight in 1/256ths

TapList list_of(const PixelBlur::Taps& taps) {
  TapList list;
  for (int t = 0; t < taps.count; ++t) list.emplace_back(taps.offset[t], taps.weight[t]);
  return list;
}

struct TapCase {
  float radius;
  TapList fine;
  TapList coarse;
};

TEST(PixelBlurTaps, EachRoundIsAnEvenAverageOfItsOffsets) {
  const TapCase cases[] = {
      // Fine offsets -1, 0, 1: a third each is 85.33/256; the rounding's 1/256 goes to the
      // middle. No coarse round: the fine one reaches the radius.
      {1.0f, {{-1, 85}, {0, 86}, {1, 85}}, {}},
      // Coarse offsets -1.5 and 1.5, each half shared between the two pixels beside it.
      {2.5f, {{-1, 85}, {0, 86}, {1, 85}}, {{-2, 64}, {-1, 64}, {1, 64}, {2, 64}}},
      // Five fine offsets -2..2 (51.2 each), five coarse ones -8, -4, 0, 4, 8.
      {10.0f,
       {{-2, 51}, {-1, 51}, {0, 52}, {1, 51}, {2, 51}},
       {{-8, 51}, {-4, 51}, {0, 52}, {4, 51}, {8, 51}}},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.radius);
    const BlurKernel kernel(c.radius);
    EXPECT_EQ(list_of(PixelBlur::fine_taps(kernel)), c.fine);
    EXPECT_EQ(list_of(PixelBlur::coarse_taps(kernel)), c.coarse);
  }
}

// A picture of 4-byte pixels whose first byte holds the values, the others fixed markers
// (the fourth is alpha).
std::vector<uint8_t> picture_of(const std::vector<int>& values) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < values.size(); ++i) {
    bytes.push_back(static_cast<uint8_t>(values[i]));
    bytes.push_back(7);
    bytes.push_back(250);
    bytes.push_back(static_cast<uint8_t>(10 + i));  // alpha differs pixel to pixel
  }
  return bytes;
}

std::vector<int> first_bytes(const std::vector<uint8_t>& bytes) {
  std::vector<int> values;
  for (size_t i = 0; i < bytes.size(); i += 4) values.push_back(bytes[i]);
  return values;
}

struct LineCase {
  const char* name;
  float radius;
  std::vector<int> before;
  std::vector<int> after;
};

TEST(PixelBlur, AveragesAlongARowAndAColumnAsWorkedOutByHand) {
  const LineCase cases[] = {
      // (85 * 255 + 128) / 256 = 85 and (171 * 255 + 128) / 256 = 170.
      {"edge, radius 1", 1.0f, {0, 0, 0, 255, 255, 255}, {0, 0, 85, 170, 255, 255}},
      // Past the ends the end pixels repeat: (85 * 100 + 86 * 100 + 85 * 200 + 128) / 256 = 133
      // and (85 * 100 + 86 * 200 + 85 * 200 + 128) / 256 = 167.
      {"edge pixels repeat", 1.0f, {100, 200}, {133, 167}},
      // The fine round spreads the spike to 85, 86, 85; the coarse one (-2, -1, 1, 2 at 64
      // each) sums four of those: 64 * 85 -> 21, 64 * 171 -> 43, 64 * 170 -> 43.
      {"spike, radius 2.5", 2.5f,
       {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0},
       {0, 0, 21, 43, 43, 43, 43, 43, 21, 0, 0}},
      {"one colour stays, radius 32", 32.0f, {90, 90, 90, 90, 90}, {90, 90, 90, 90, 90}},
  };
  PixelBlur blur;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.before.size());
    const BlurKernel kernel(c.radius);
    // As a row of n pixels, blurred horizontally.
    std::vector<uint8_t> row = picture_of(c.before);
    const std::vector<uint8_t> row_before = row;
    blur.blur(row.data(), n, 1, PixelBlur::HORIZONTAL, kernel);
    EXPECT_EQ(first_bytes(row), c.after);
    // As a column of n pixels, blurred vertically.
    std::vector<uint8_t> column = picture_of(c.before);
    blur.blur(column.data(), 1, n, PixelBlur::VERTICAL, kernel);
    EXPECT_EQ(first_bytes(column), c.after);
    // Along the other axis a line has nothing to average with: nothing changes.
    std::vector<uint8_t> across = picture_of(c.before);
    blur.blur(across.data(), n, 1, PixelBlur::VERTICAL, kernel);
    EXPECT_EQ(across, row_before);
    // The second and third bytes were one colour and stay so; alpha is never touched.
    for (size_t i = 0; i < row.size(); i += 4) {
      EXPECT_EQ(row[i + 1], 7);
      EXPECT_EQ(row[i + 2], 250);
      EXPECT_EQ(row[i + 3], row_before[i + 3]);
      EXPECT_EQ(column[i + 3], row_before[i + 3]);
    }
  }
}

TEST(PixelBlur, BothAxesBlurHorizontallyThenVertically) {
  // A 3 x 3 picture with one white pixel in the middle, radius 1 both ways: the row becomes
  // 85, 86, 85 (as in the edge case: 85 * 255 / 256 rounds to 85, 86 * 255 / 256 to 86), then
  // each column averages its three rows: corners (85 * 85 + 128) / 256 = 28, edge middles
  // (85 * 86 + 128) / 256 = 29 and (86 * 85 + 128) / 256 = 29, the centre (86 * 86 + 128) /
  // 256 = 29.
  std::vector<uint8_t> pixels = picture_of({0, 0, 0, 0, 255, 0, 0, 0, 0});
  PixelBlur blur;
  blur.blur(pixels.data(), 3, 3, PixelBlur::HORIZONTAL | PixelBlur::VERTICAL, BlurKernel(1.0f));
  EXPECT_EQ(first_bytes(pixels), (std::vector<int>{28, 29, 28, 29, 29, 29, 28, 29, 28}));
}

TEST(PixelBlur, NoRadiusNoAxisOrNoPixelsChangeNothing) {
  std::vector<uint8_t> pixels = picture_of({0, 255, 0, 255});
  const std::vector<uint8_t> before = pixels;
  PixelBlur blur;
  blur.blur(pixels.data(), 4, 1, PixelBlur::HORIZONTAL, BlurKernel(0.0f));
  blur.blur(pixels.data(), 4, 1, 0, BlurKernel(5.0f));
  blur.blur(pixels.data(), 0, 1, PixelBlur::HORIZONTAL, BlurKernel(5.0f));
  blur.blur(nullptr, 4, 1, PixelBlur::HORIZONTAL, BlurKernel(5.0f));
  EXPECT_EQ(pixels, before);
}

}  // namespace
