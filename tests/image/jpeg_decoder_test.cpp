/*
 * Tests the JPEG decoder and the decoder that picks a format by signature, using files written by
 * the fixture. Each decode fills a DecodedImage of 3-byte RGB pixels and returns true, or returns
 * false and leaves its pixels null. Decoded rows come out bottom-up, so comparisons flip them
 * against the top-down samples. Truncated, patched and bit-flipped files must fail this way or
 * decode to a buffer whose size matches its sides.
 */
#include "plugins/image/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/image/decoded_image.h"
#include "plugins/image/jpg_image_decoder.h"
#include "tests/image/image_fixture.h"

using image_fixture::Bytes;

namespace {

// Picture of four 8x8 blocks: red, green / blue, white (top-down), RGB.
Bytes quadrants() {
  // 16 x 16 pixels at 3 bytes each: 768 bytes.
  Bytes samples(16 * 16 * 3);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &samples[(y * 16 + x) * 3];
      const bool right = x >= 8;
      const bool bottom = y >= 8;
      // Red is set in the top-left and bottom-right blocks. For x=3, y=10 the pixel is
      // bottom-left, so it gets 0, 0, 255, which is blue.
      p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
      p[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
      p[2] = bottom ? 255 : 0;
    }
  }
  return samples;
}

// Largest difference between the decoded pixels and the expected top-down samples.
int max_difference(const DecodedImage& image, const Bytes& top_down) {
  const size_t pitch = static_cast<size_t>(image.width) * image.bytes_per_pixel;
  int worst = 0;
  for (int r = 0; r < image.height; ++r) {
    const uint8_t* decoded = image.pixels.get() + r * pitch;
    // Decoded row r pairs with expected row height-1-r. For a height of 16, decoded row 0 is
    // checked against expected row 15.
    const uint8_t* expected = top_down.data() + (image.height - 1 - r) * pitch;
    // The bytes promote to int before subtracting, so a negative difference reaches std::abs
    // intact.
    for (size_t i = 0; i < pitch; ++i) worst = std::max(worst, std::abs(decoded[i] - expected[i]));
  }
  return worst;
}

// Offset of the first marker FF xx (after SOI).
size_t find_marker(const Bytes& file, uint8_t marker) {
  // The search starts at 2 to step over the two SOI bytes.
  for (size_t i = 2; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == marker) return i;
  }
  // On failure it still returns 0, so any patch offset built from it lands near the file's start.
  ADD_FAILURE() << "no marker " << static_cast<int>(marker);
  return 0;
}

}  // namespace

TEST(JpegDecoderTest, PicturesDecodeToRgbWithinTolerance) {
  struct Case {
    std::string name;
    int width, height, components;
    Bytes samples;
    bool progressive;
    // This is the largest per-channel difference allowed after lossy coding at quality 95.
    int tolerance;
  };
  Bytes gray(16 * 8);
  // The top four of the eight rows are 40 and the bottom four are 200.
  for (size_t i = 0; i < gray.size(); ++i) gray[i] = i < gray.size() / 2 ? 40 : 200;
  const std::vector<Case> cases = {
      {"colour blocks", 16, 16, 3, quadrants(), false, 8},
      {"progressive colour blocks", 16, 16, 3, quadrants(), true, 8},
      {"odd sides", 13, 7, 3, image_fixture::smooth_rgb(13, 7), false, 24},
      {"gray", 16, 8, 1, gray, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = image_fixture::write_jpeg(c.width, c.height, c.components, c.samples, 95,
                                                 c.progressive);
    DecodedImage image;
    ASSERT_TRUE(JpegDecoder::decode(file.data(), file.size(), image));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    ASSERT_EQ(image.bytes_per_pixel, 3);
    Bytes expected = c.samples;
    if (c.components == 1) {
      expected.clear();
      // Each gray sample becomes three equal bytes to match the RGB output.
      for (uint8_t g : c.samples) expected.insert(expected.end(), {g, g, g});
    }
    EXPECT_LE(max_difference(image, expected), c.tolerance);
  }
}

TEST(JpegDecoderTest, GrayComesOutWithEqualComponents) {
  Bytes gray(8 * 8);
  for (size_t i = 0; i < gray.size(); ++i) gray[i] = static_cast<uint8_t>(i * 4);
  const Bytes file = image_fixture::write_jpeg(8, 8, 1, gray);
  DecodedImage image;
  ASSERT_TRUE(JpegDecoder::decode(file.data(), file.size(), image));
  for (size_t i = 0; i < image.byte_size(); i += 3) {
    ASSERT_EQ(image.pixels[i], image.pixels[i + 1]);
    ASSERT_EQ(image.pixels[i], image.pixels[i + 2]);
  }
}

TEST(JpegDecoderTest, CmykIsRefused) {
  const Bytes file = image_fixture::write_jpeg(8, 8, 4, Bytes(8 * 8 * 4, 100));
  DecodedImage image;
  EXPECT_FALSE(JpegDecoder::decode(file.data(), file.size(), image));
  EXPECT_EQ(image.pixels, nullptr);
}

TEST(JpegDecoderTest, EveryTruncationFailsCleanly) {
  const Bytes file = image_fixture::write_jpeg(16, 16, 3, quadrants());
  // Every prefix is tried, from empty up to one byte short of the whole file.
  for (size_t length = 0; length < file.size(); ++length) {
    const Bytes cut(file.begin(), file.begin() + length);
    DecodedImage image;
    // An empty buffer is passed as a null pointer with size 0.
    EXPECT_FALSE(JpegDecoder::decode(cut.empty() ? nullptr : cut.data(), cut.size(), image))
        << length;
    EXPECT_EQ(image.pixels, nullptr);
  }
}

TEST(JpegDecoderTest, CorruptFilesFailCleanly) {
  const Bytes good = image_fixture::write_jpeg(16, 16, 3, quadrants());
  const size_t sof = find_marker(good, 0xC0);
  const size_t dht = find_marker(good, 0xC4);
  const size_t sos = find_marker(good, 0xDA);
  struct Case {
    const char* name;
    size_t at;
    Bytes replacement;
  };
  // In FF C0 the two-byte length comes first, then precision at +4, height at +5 and width at +7.
  // The Huffman counts start at dht+5, after FF C4, its length and the table class byte.
  const Case cases[] = {
      {"12-bit precision", sof + 4, {12}},
      {"height zero", sof + 5, {0, 0}},
      {"width above the limit", sof + 7, {0x9C, 0x41}},  // 40001
      {"Huffman table counts past 256", dht + 5, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"end of image inside the scan", sos + 16, {0xFF, 0xD9}},
      {"no frame header", sof + 1, {0xEE}},
      {"only the start marker is JPEG", 2, {0x12, 0x34, 0x56, 0x78, 0x9A}},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    // This guards the patch against running past the end of the file.
    ASSERT_LE(c.at + c.replacement.size(), file.size()) << c.name;
    std::copy(c.replacement.begin(), c.replacement.end(), file.begin() + c.at);
    DecodedImage image;
    EXPECT_FALSE(JpegDecoder::decode(file.data(), file.size(), image)) << c.name;
    EXPECT_EQ(image.pixels, nullptr) << c.name;
  }
}

// Damage that the entropy coder cannot see may still decode; what matters is that no byte
// value anywhere makes the decoder read or write out of bounds (the sanitizer pass checks).
TEST(JpegDecoderTest, AnySingleDamagedByteIsSurvived) {
  const Bytes good = image_fixture::write_jpeg(16, 16, 3, quadrants());
  for (size_t at = 0; at < good.size(); ++at) {
    Bytes file = good;
    // XOR with 0x5A flips four bits of each byte in turn.
    file[at] ^= 0x5A;
    DecodedImage image;
    if (JpegDecoder::decode(file.data(), file.size(), image)) {
      // On success the buffer must hold exactly width x height x 3 bytes.
      ASSERT_EQ(image.byte_size(), static_cast<size_t>(image.width) * image.height * 3) << at;
    } else {
      ASSERT_EQ(image.pixels, nullptr) << at;
    }
  }
}

TEST(JpgImageDecoderTest, FormatIsToldBySignature) {
  struct Case {
    const char* name;
    Bytes bytes;
    JpgImageDecoder::Format expected;
  };
  const Case cases[] = {
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0}, JpgImageDecoder::Format::kJpeg},
      {"JP2", {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A, 0},
       JpgImageDecoder::Format::kJp2},
      {"code stream", {0xFF, 0x4F, 0xFF, 0x51, 0}, JpgImageDecoder::Format::kCodeStream},
      {"PNG", {137, 80, 78, 71, 13, 10, 26, 10}, JpgImageDecoder::Format::kNone},
      {"short JP2 signature", {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87},
       JpgImageDecoder::Format::kNone},
      {"SOC without SIZ", {0xFF, 0x4F, 0xFF, 0x52}, JpgImageDecoder::Format::kNone},
      {"one byte", {0xFF}, JpgImageDecoder::Format::kNone},
      {"empty", {}, JpgImageDecoder::Format::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JpgImageDecoder::detect(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size()),
              c.expected)
        << c.name;
  }
}

TEST(JpgImageDecoderTest, DecodesEachFormatAndRefusesOthers) {
  const Bytes jpeg = image_fixture::write_jpeg(16, 16, 3, quadrants());
  const Bytes jp2 = image_fixture::write_j2k(image_fixture::j2k_rgb(5, 4, true));
  const Bytes j2k = image_fixture::write_j2k(image_fixture::j2k_rgb(5, 4, false));
  const Bytes png = image_fixture::write_png({2, 1, 2, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}});
  // One image is reused across decodes. The failed PNG decode must still leave pixels null after
  // earlier successes.
  DecodedImage image;
  EXPECT_TRUE(JpgImageDecoder::decode(jpeg.data(), jpeg.size(), image));
  EXPECT_EQ(image.width, 16);
  EXPECT_TRUE(JpgImageDecoder::decode(jp2.data(), jp2.size(), image));
  EXPECT_EQ(image.width, 5);
  EXPECT_TRUE(JpgImageDecoder::decode(j2k.data(), j2k.size(), image));
  EXPECT_EQ(image.height, 4);
  // The PNG signature is not a format this decoder accepts, so decode refuses it.
  EXPECT_FALSE(JpgImageDecoder::decode(png.data(), png.size(), image));
  EXPECT_EQ(image.pixels, nullptr);
}
