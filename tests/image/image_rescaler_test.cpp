/*
 * Tests the helpers that turn a decoded picture into a power-of-two texture: side rounding,
 * bilinear rescaling for 8, 24 and 32-bit pixels, the in-place resize of a DecodedImage, and the
 * size checks DecodedImage makes before it allocates. Each table lists inputs and the exact bytes
 * or sides expected, and the failure cases check that nothing was written or allocated.
 */
#include "plugins/image/image_rescaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plugins/image/decoded_image.h"

namespace {

// allocate() is checked inside the helper, so a failed allocation shows up as a test failure
// before memset runs.
DecodedImage make_image(int width, int height, int bytes_per_pixel, uint8_t fill) {
  DecodedImage image;
  EXPECT_TRUE(image.allocate(width, height, bytes_per_pixel));
  std::memset(image.pixels.get(), fill, image.byte_size());
  return image;
}

}  // namespace

// Above 0, a side goes to the next power of two unless it lies well below it: the break lies
// between 170 and 171 for 256, between 340 and 341 for 512, and between 21844 and 21845 for 32768;
// 0 and negative sides give 1.
TEST(NearestPowerOfTwoTest, RoundsDownOnlyBelowAboutTwoThirds) {
  struct Case {
    int64_t side;
    int64_t expected;
  };
  const Case cases[] = {{0, 1},       {1, 1},       {2, 2},         {3, 4},         {5, 8},
                        {170, 128},   {171, 256},   {256, 256},     {300, 256},     {340, 256},
                        {341, 512},   {513, 512},   {682, 512},     {683, 1024},    {21844, 16384},
                        {21845, 32768}, {32768, 32768}, {-5, 1}};
  for (const Case& c : cases) EXPECT_EQ(NearestPowerOfTwo(c.side), c.expected) << c.side;
}

// Expected samples worked by hand from the 16.16 steps, e.g. for 2 -> 4 columns of [0, 255]:
// step 65536 / 3 = 21845; column 1: top = 255 * 21845 >> 16 = 84, then 84 * 0xFFFF >> 16 = 83.
TEST(RescaleImageBilinearTest, KnownSmallPictures) {
  // bits is bits per pixel, so 8, 24 and 32 mean 1, 3 and 4 bytes a pixel; expected holds the
  // destination bytes row by row.
  struct Case {
    const char* name;
    int bits;
    int source_width, source_height;
    std::vector<uint8_t> source;
    int destination_width, destination_height;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"gray row 2 -> 4", 8, 2, 1, {0, 255}, 4, 1, {0, 83, 168, 253}},
      {"one column keeps step 0", 8, 1, 3, {0, 100, 200}, 1, 4, {0, 65, 132, 198}},
      {"white comes out at 253", 24, 3, 3, std::vector<uint8_t>(27, 255), 4, 4,
       std::vector<uint8_t>(48, 253)},
      {"black stays black", 32, 3, 2, std::vector<uint8_t>(24, 0), 4, 2,
       std::vector<uint8_t>(32, 0)},
      {"RGB channels stay apart", 24, 2, 1, {255, 0, 10, 0, 255, 10}, 2, 2,
       {253, 0, 8, 0, 253, 8, 253, 0, 8, 0, 253, 8}},
      {"down to one pixel takes the first", 8, 3, 3, {7, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 1, {5}},
  };
  for (const Case& c : cases) {
    // Filled with 0xAA so that any byte the rescaler skipped would differ from the expected value.
    std::vector<uint8_t> out(c.expected.size(), 0xAA);
    EXPECT_TRUE(RescaleImageBilinear(c.bits, c.source.data(), c.source_width, c.source_height,
                                     out.data(), c.destination_width, c.destination_height))
        << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// 16 and 48 bits, 0 bits, a zero source side, a negative destination side and a source side above
// kMaxImageSide are all refused.
TEST(RescaleImageBilinearTest, OtherPixelSizesAndBadSidesWriteNothing) {
  const std::vector<uint8_t> source(64, 200);
  struct Case {
    int bits, source_width, source_height, destination_width, destination_height;
  };
  const Case cases[] = {{16, 2, 2, 4, 4}, {48, 2, 2, 4, 4},  {0, 2, 2, 4, 4},
                        {24, 0, 2, 4, 4}, {24, 2, 2, 4, -1}, {8, kMaxImageSide + 1, 1, 2, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out(64, 0xAA);
    EXPECT_FALSE(RescaleImageBilinear(c.bits, source.data(), c.source_width, c.source_height,
                                      out.data(), c.destination_width, c.destination_height));
    // Refused calls leave the whole destination as filled, so checks run before any write.
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0xAA));
  }
}

TEST(BringToPowerOfTwoTest, SidesBecomePowersOfTwo) {
  struct Case {
    int width, height, bytes_per_pixel, expected_width, expected_height;
  };
  // Each side rounds on its own: 1x3 becomes 1x4 and 5x1 becomes 8x1, so the result need not be
  // square.
  const Case cases[] = {{300, 200, 3, 256, 256}, {341, 341, 4, 512, 512}, {1, 3, 1, 1, 4},
                        {100, 60, 3, 128, 64},   {640, 480, 3, 512, 512}, {5, 1, 4, 8, 1}};
  for (const Case& c : cases) {
    DecodedImage image = make_image(c.width, c.height, c.bytes_per_pixel, 255);
    ASSERT_TRUE(BringToPowerOfTwo(image));
    EXPECT_EQ(image.width, c.expected_width);
    EXPECT_EQ(image.height, c.expected_height);
    EXPECT_EQ(image.bytes_per_pixel, c.bytes_per_pixel);
    ASSERT_EQ(image.byte_size(),
              static_cast<size_t>(c.expected_width) * c.expected_height * c.bytes_per_pixel);
    // A rescaled white picture is 253 everywhere, the last byte included.
    EXPECT_EQ(image.pixels[0], 253);
    EXPECT_EQ(image.pixels[image.byte_size() - 1], 253);
  }
}

// Sides that are already powers of two keep the same buffer and the original 255 values.
TEST(BringToPowerOfTwoTest, PowerOfTwoPictureIsLeftAlone) {
  DecodedImage image = make_image(256, 256, 3, 255);
  const uint8_t* before = image.pixels.get();
  ASSERT_TRUE(BringToPowerOfTwo(image));
  // The pointer is unchanged, so no new allocation was made.
  EXPECT_EQ(image.pixels.get(), before);
  EXPECT_EQ(image.width, 256);
  EXPECT_EQ(image.pixels[0], 255);
}

// Six-byte pixels are not rescaled: the new sides get a buffer of zeros, and the 0x77 content is
// lost.
TEST(BringToPowerOfTwoTest, SixteenBitPixelsGetZeroedBlockOfTheNewSides) {
  DecodedImage image = make_image(3, 3, 6, 0x77);
  ASSERT_TRUE(BringToPowerOfTwo(image));
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 4);
  EXPECT_EQ(image.bytes_per_pixel, 6);
  for (size_t i = 0; i < image.byte_size(); ++i) ASSERT_EQ(image.pixels[i], 0) << i;
}

// A default DecodedImage has no pixels to resize.
TEST(BringToPowerOfTwoTest, EmptyImageFails) {
  DecodedImage image;
  EXPECT_FALSE(BringToPowerOfTwo(image));
}

// checked_size answers 0 for a side outside 1..kMaxImageSide, for a pixel size of 0 or less, or
// when the product overflows, as INT64_MAX bytes a pixel does.
TEST(DecodedImageTest, SizesAreCheckedBeforeAllocation) {
  struct Case {
    int64_t width, height, bytes_per_pixel;
    size_t expected;
  };
  const Case cases[] = {{4, 2, 3, 24},
                        {kMaxImageSide, 1, 4, static_cast<size_t>(kMaxImageSide) * 4},
                        {kMaxImageSide + 1, 1, 1, 0},
                        {1, kMaxImageSide + 1, 1, 0},
                        {0, 5, 3, 0},
                        {5, -1, 3, 0},
                        {5, 5, 0, 0},
                        {kMaxImageSide, kMaxImageSide, INT64_MAX, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(DecodedImage::checked_size(c.width, c.height, c.bytes_per_pixel), c.expected)
        << c.width << "x" << c.height << "x" << c.bytes_per_pixel;
  }
  DecodedImage image;
  // A refused allocation leaves the image empty, with null pixels and width 0.
  EXPECT_FALSE(image.allocate(kMaxImageSide + 1, 1, 3));
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.width, 0);
}
