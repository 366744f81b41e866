/*
 * Checks Jpeg2000Decoder::decode on pictures built by image_fixture::write_j2k from per-component
 * sample planes, either wrapped as JP2 or as a raw code stream. The decoder fills a DecodedImage
 * whose rows run bottom up, and pixel_at turns a top-down position into bytes for comparison. The
 * tests cover the output pixel forms, SYCC conversion with subsampling, lossy tolerance, refused
 * layouts, and truncated, corrupt or damaged input; every failing decode must leave pixels null.
 */
#include "plugins/image/jpeg2000_decoder.h"

#include <gtest/gtest.h>
#include <openjpeg.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/image/decoded_image.h"
#include "tests/image/image_fixture.h"

using image_fixture::Bytes;
using image_fixture::J2kComponent;
using image_fixture::J2kPicture;

namespace {

// Colour space 0: none given, as in every raw code stream.
constexpr int kNoColourSpace = 0;

// A component subsampled by dx, dy holds ceil(width / dx) by ceil(height / dy) samples, row by
// row; for width 8 and dx 2 that is (8 + 1) / 2 = 4 columns.
J2kComponent plane(int width, int height, int (*value)(int x, int y), int dx = 1, int dy = 1) {
  J2kComponent c;
  c.dx = dx;
  c.dy = dy;
  const int w = (width + dx - 1) / dx;
  const int h = (height + dy - 1) / dy;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) c.samples.push_back(value(x, y));
  }
  return c;
}

// Gathers the picture settings for write_j2k; each component's samples must fit the given
// precision.
J2kPicture make(int width, int height, int precision, int colour_space, bool jp2,
                std::vector<J2kComponent> components) {
  J2kPicture p;
  p.width = width;
  p.height = height;
  p.precision = precision;
  p.colour_space = colour_space;
  p.jp2 = jp2;
  p.components = std::move(components);
  return p;
}

// Expected pixel bytes of (x, y) from the top, for the table below.
using Expect = std::vector<uint8_t> (*)(int x, int y);

// Row 0 of the decoded buffer is the bottom, so for a height of 5, y_from_top 0 reads row 4.
std::vector<uint8_t> pixel_at(const DecodedImage& image, int x, int y_from_top) {
  const size_t row = static_cast<size_t>(image.height - 1 - y_from_top);
  const uint8_t* p =
      image.pixels.get() + (row * image.width + x) * static_cast<size_t>(image.bytes_per_pixel);
  return std::vector<uint8_t>(p, p + image.bytes_per_pixel);
}

// Sample generators: ramp_x reaches 150 and ramp_y 165 on a 6x5 picture, which fits 8 bits.
int ramp_x(int x, int) { return x * 30; }
int ramp_y(int, int y) { return y * 40 + 5; }
int checker(int x, int y) { return (x + y) % 2 ? 250 : 3; }
// These reach beyond 8 bits: wide_x up to 45000, and wide_y from 65535 down to 37535.
int wide_x(int x, int) { return x * 9000; }
int wide_y(int, int y) { return 65535 - y * 7000; }
// Masked to 12 bits, at most 4095.
int twelve(int x, int y) { return (x * 1000 + y * 17) & 0xFFF; }
int alpha(int x, int y) { return 255 - x - y; }

// The 16-bit set uses wide samples in two planes; the 12-bit set mixes one 12-bit plane with two
// planes in the 8-bit range, so unscaled output shows in the high bytes.
J2kPicture rgb(int precision, int colour_space, bool jp2, bool with_alpha) {
  std::vector<J2kComponent> c;
  if (precision == 16) {
    c = {plane(6, 5, wide_x), plane(6, 5, wide_y), plane(6, 5, ramp_x)};
  } else if (precision == 12) {
    c = {plane(6, 5, twelve), plane(6, 5, ramp_y), plane(6, 5, checker)};
  } else {
    c = {plane(6, 5, ramp_x), plane(6, 5, ramp_y), plane(6, 5, checker)};
  }
  if (with_alpha) c.push_back(plane(6, 5, alpha));
  return make(6, 5, precision, colour_space, jp2, std::move(c));
}

// Split a sample into its high and low byte, high first, as the decoder writes two-byte samples.
uint8_t hi(int v) { return static_cast<uint8_t>(v >> 8); }
uint8_t lo(int v) { return static_cast<uint8_t>(v); }

}  // namespace

TEST(Jpeg2000DecoderTest, LosslessPicturesDecodeExactly) {
  struct Case {
    std::string name;
    J2kPicture input;
    int expected_bytes_per_pixel;
    Expect expected;
  };
  const auto rgb8 = [](int x, int y) -> std::vector<uint8_t> {
    return {static_cast<uint8_t>(ramp_x(x, y)), static_cast<uint8_t>(ramp_y(x, y)),
            static_cast<uint8_t>(checker(x, y))};
  };
  const auto rgba8 = [](int x, int y) -> std::vector<uint8_t> {
    return {static_cast<uint8_t>(ramp_x(x, y)), static_cast<uint8_t>(ramp_y(x, y)),
            static_cast<uint8_t>(checker(x, y)), static_cast<uint8_t>(alpha(x, y))};
  };
  const auto gray8 = [](int x, int y) -> std::vector<uint8_t> {
    const uint8_t g = static_cast<uint8_t>(checker(x, y));
    return {g, g, g};
  };
  const auto rgb16 = [](int x, int y) -> std::vector<uint8_t> {
    return {hi(wide_x(x, y)), lo(wide_x(x, y)), hi(wide_y(x, y)),
            lo(wide_y(x, y)), hi(ramp_x(x, y)), lo(ramp_x(x, y))};
  };
  // Twelve-bit samples are kept unscaled in two bytes; ramp_y and checker stay below 256, so their
  // high byte is 0.
  const auto rgb12 = [](int x, int y) -> std::vector<uint8_t> {
    return {hi(twelve(x, y)), lo(twelve(x, y)), 0, lo(ramp_y(x, y)), 0, lo(checker(x, y))};
  };
  // Sixteen-bit gray is scaled to 8 bits with rounding: 58535 * 255 / 65535 = 227.76 gives 228.
  const auto gray16 = [](int x, int y) -> std::vector<uint8_t> {
    const uint8_t g = static_cast<uint8_t>(std::lround(wide_y(x, y) * 255.0 / 65535.0));
    return {g, g, g};
  };
  // Four components keep alpha in 4-byte pixels; gray, with or without alpha, becomes 3-byte RGB
  // with alpha dropped; and a single code stream component without a colour space is read as gray.
  const std::vector<Case> cases = {
      {"JP2 RGB", rgb(8, OPJ_CLRSPC_SRGB, true, false), 3, rgb8},
      {"code stream RGB", rgb(8, OPJ_CLRSPC_SRGB, false, false), 3, rgb8},
      {"JP2 RGBA keeps alpha", rgb(8, OPJ_CLRSPC_SRGB, true, true), 4, rgba8},
      {"code stream with four components", rgb(8, OPJ_CLRSPC_SRGB, false, true), 4, rgba8},
      {"JP2 16-bit RGB keeps two bytes a sample", rgb(16, OPJ_CLRSPC_SRGB, true, false), 6, rgb16},
      {"JP2 12-bit RGB in two bytes unscaled", rgb(12, OPJ_CLRSPC_SRGB, true, false), 6, rgb12},
      {"JP2 gray becomes RGB",
       make(6, 5, 8, OPJ_CLRSPC_GRAY, true, {plane(6, 5, checker)}), 3, gray8},
      {"JP2 gray with alpha becomes RGB",
       make(6, 5, 8, OPJ_CLRSPC_GRAY, true, {plane(6, 5, checker), plane(6, 5, alpha)}), 3,
       gray8},
      {"code stream with one component is gray",
       make(6, 5, 8, kNoColourSpace, false, {plane(6, 5, checker)}), 3, gray8},
      {"JP2 16-bit gray becomes 8-bit RGB",
       make(6, 5, 16, OPJ_CLRSPC_GRAY, true, {plane(6, 5, wide_y)}), 3, gray16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = image_fixture::write_j2k(c.input);
    DecodedImage image;
    // The image keeps the picture's own sides, with no power-of-two rounding at this stage.
    ASSERT_TRUE(Jpeg2000Decoder::decode(file.data(), file.size(), image));
    ASSERT_EQ(image.width, c.input.width);
    ASSERT_EQ(image.height, c.input.height);
    ASSERT_EQ(image.bytes_per_pixel, c.expected_bytes_per_pixel);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        ASSERT_EQ(pixel_at(image, x, y), c.expected(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(Jpeg2000DecoderTest, SubsampledSyccIsResampledAndConvertedToRgb) {
  // Left half RGB (200, 100, 50) as Y 124, Cb 86, Cr 182; right half neutral gray 128.
  const auto y_plane = [](int x, int) { return x < 4 ? 124 : 128; };
  // Cb and Cr are subsampled by 2 both ways, so their column x < 2 covers full-resolution columns
  // 0 to 3, the same left half as Y.
  const auto cb_plane = [](int x, int) { return x < 2 ? 86 : 128; };
  const auto cr_plane = [](int x, int) { return x < 2 ? 182 : 128; };
  J2kPicture picture = make(8, 4, 8, OPJ_CLRSPC_SYCC, true,
                            {plane(8, 4, y_plane), plane(8, 4, cb_plane, 2, 2),
                             plane(8, 4, cr_plane, 2, 2)});
  const Bytes file = image_fixture::write_j2k(picture);
  DecodedImage image;
  ASSERT_TRUE(Jpeg2000Decoder::decode(file.data(), file.size(), image));
  ASSERT_EQ(image.width, 8);
  ASSERT_EQ(image.height, 4);
  ASSERT_EQ(image.bytes_per_pixel, 3);
  // A tolerance of 2 allows for rounding in the YCbCr to RGB conversion.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::vector<int> expected = x < 4 ? std::vector<int>{200, 100, 50}
                                              : std::vector<int>{128, 128, 128};
      const std::vector<uint8_t> got = pixel_at(image, x, y);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 2) << x << "," << y;
    }
  }
}

// The lossy file must be smaller than the lossless one, and its mean absolute byte error against
// the lossless decode must stay below 6.
TEST(Jpeg2000DecoderTest, LossyPictureDecodesWithinTolerance) {
  J2kPicture picture = image_fixture::j2k_rgb(64, 48, true);
  picture.lossy = true;
  const Bytes file = image_fixture::write_j2k(picture);
  const Bytes exact = image_fixture::write_j2k(image_fixture::j2k_rgb(64, 48, true));
  ASSERT_LT(file.size(), exact.size());
  DecodedImage lossy, lossless;
  ASSERT_TRUE(Jpeg2000Decoder::decode(file.data(), file.size(), lossy));
  ASSERT_TRUE(Jpeg2000Decoder::decode(exact.data(), exact.size(), lossless));
  ASSERT_EQ(lossy.byte_size(), lossless.byte_size());
  double error = 0;
  for (size_t i = 0; i < lossy.byte_size(); ++i) {
    error += std::abs(lossy.pixels[i] - lossless.pixels[i]);
  }
  EXPECT_LT(error / lossy.byte_size(), 6.0);
}

// Subsampled colour outside SYCC, more than four components, and JP2 without a known colour space
// are refused rather than decoded.
TEST(Jpeg2000DecoderTest, UnsupportedPicturesAreRefused) {
  struct Case {
    std::string name;
    J2kPicture input;
  };
  const std::vector<Case> cases = {
      {"code stream with subsampled colour",
       make(8, 4, 8, kNoColourSpace, false,
            {plane(8, 4, ramp_x), plane(8, 4, ramp_x, 2, 2), plane(8, 4, ramp_x, 2, 2)})},
      {"JP2 sRGB with subsampled colour",
       make(8, 4, 8, OPJ_CLRSPC_SRGB, true,
            {plane(8, 4, ramp_x), plane(8, 4, ramp_x, 2, 1), plane(8, 4, ramp_x, 2, 1)})},
      {"five components",
       make(4, 4, 8, kNoColourSpace, false,
            {plane(4, 4, ramp_x), plane(4, 4, ramp_x), plane(4, 4, ramp_x), plane(4, 4, ramp_x),
             plane(4, 4, ramp_x)})},
      {"JP2 without a known colour space",
       make(4, 4, 8, kNoColourSpace, true,
            {plane(4, 4, ramp_x), plane(4, 4, ramp_x), plane(4, 4, ramp_x)})},
  };
  for (const Case& c : cases) {
    const Bytes file = image_fixture::write_j2k(c.input);
    DecodedImage image;
    EXPECT_FALSE(Jpeg2000Decoder::decode(file.data(), file.size(), image)) << c.name;
    // A refused picture allocates nothing.
    EXPECT_EQ(image.pixels, nullptr) << c.name;
  }
}

// Every prefix shorter than the full file is tried, from empty up, in both JP2 and code stream
// form.
TEST(Jpeg2000DecoderTest, EveryTruncationFailsCleanly) {
  for (const bool jp2 : {true, false}) {
    const Bytes file = image_fixture::write_j2k(image_fixture::j2k_rgb(9, 7, jp2));
    for (size_t length = 0; length < file.size(); ++length) {
      const Bytes cut(file.begin(), file.begin() + length);
      DecodedImage image;
      // The empty prefix is passed as a null pointer with size 0.
      EXPECT_FALSE(Jpeg2000Decoder::decode(cut.empty() ? nullptr : cut.data(), cut.size(), image))
          << (jp2 ? "JP2 " : "code stream ") << length << " of " << file.size();
      EXPECT_EQ(image.pixels, nullptr);
    }
  }
}

TEST(Jpeg2000DecoderTest, CorruptHeadersFailCleanly) {
  // Code stream: SOC (2), SIZ marker (2), Lsiz (2), Rsiz (2), Xsiz (4) at 8, Ysiz (4) at 12,
  // XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz, Csiz (2) at 40.
  const Bytes good = image_fixture::write_j2k(image_fixture::j2k_rgb(9, 7, false));
  struct Case {
    const char* name;
    size_t at;
    Bytes replacement;
  };
  // Each case overwrites bytes at the offsets given above; the eight bytes of huge sides replace
  // Xsiz and Ysiz together.
  const Case cases[] = {
      {"width above the limit", 8, {0x00, 0x00, 0x80, 0x01}},
      {"huge sides", 8, {0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}},
      {"zero components", 40, {0x00, 0x00}},
      {"component count beyond the header", 40, {0x00, 0x09}},
      {"SIZ length too short", 4, {0x00, 0x05}},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    // Only the listed bytes change; the rest of the stream stays valid.
    std::copy(c.replacement.begin(), c.replacement.end(), file.begin() + c.at);
    DecodedImage image;
    EXPECT_FALSE(Jpeg2000Decoder::decode(file.data(), file.size(), image)) << c.name;
    EXPECT_EQ(image.pixels, nullptr) << c.name;
  }
  // Null data of size 0 is refused as well; the temporary DecodedImage lives only for this call.
  EXPECT_FALSE(Jpeg2000Decoder::decode(nullptr, 0, *std::make_unique<DecodedImage>()));
}

// As for JPEG: damaged entropy data may decode, but no byte value may make the decoder step
// out of bounds.
TEST(Jpeg2000DecoderTest, AnySingleDamagedByteIsSurvived) {
  // Each byte in turn is XORed with 0xA5, in both forms; a decode may succeed, but only with a
  // non-empty image, and otherwise it must fail with null pixels.
  for (const bool jp2 : {true, false}) {
    const Bytes good = image_fixture::write_j2k(image_fixture::j2k_rgb(9, 7, jp2));
    for (size_t at = 0; at < good.size(); ++at) {
      Bytes file = good;
      file[at] ^= 0xA5;
      DecodedImage image;
      // Success is allowed here because damaged entropy data can still decode to some picture.
      if (Jpeg2000Decoder::decode(file.data(), file.size(), image)) {
        ASSERT_GT(image.byte_size(), 0u) << at;
      } else {
        ASSERT_EQ(image.pixels, nullptr) << at;
      }
    }
  }
}
