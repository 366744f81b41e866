/*
 * Tests PngDecoder against PNGs built in memory by image_fixture. Every colour type and bit depth
 * must decode to the expected byte layout, and interlaced and plain encodings must agree.
 * Truncated or corrupted input must fail with no pixels left behind. The decoder delivers rows
 * bottom-up, so expected top-down rows pass through bottom_up before comparison. Files from
 * write_png keep the 8-byte signature; the decoder takes the stored form without it.
 */
#include "plugins/image/png_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugins/image/decoded_image.h"
#include "plugins/image/image_rescaler.h"
#include "tests/image/image_fixture.h"

using image_fixture::Bytes;
using image_fixture::PngPicture;

namespace {

PngPicture picture(int width, int height, int colour_type, int bit_depth, Bytes rows) {
  PngPicture p;
  p.width = width;
  p.height = height;
  p.colour_type = colour_type;
  p.bit_depth = bit_depth;
  p.rows = std::move(rows);
  return p;
}

// Top-down rows of `bytes_per_pixel` pixels turned bottom-up, as the decoder delivers them.
Bytes bottom_up(const Bytes& top_down, int width, int height, int bytes_per_pixel) {
  // One row is width*bytes_per_pixel bytes, and rows are appended last to first; e.g. width 3,
  // height 2, 3 bytes per pixel: pitch 9, so bytes 9..17 come out before 0..8.
  const size_t pitch = static_cast<size_t>(width) * bytes_per_pixel;
  Bytes out;
  for (int y = height - 1; y >= 0; --y) {
    out.insert(out.end(), top_down.begin() + y * pitch, top_down.begin() + (y + 1) * pitch);
  }
  return out;
}

Bytes pixels_of(const DecodedImage& image) {
  return Bytes(image.pixels.get(), image.pixels.get() + image.byte_size());
}

// Offset of the length field of the first chunk of the given type in a whole PNG file.
size_t find_chunk(const Bytes& file, const char* type) {
  // Starts past the 8-byte signature, so it needs a whole file from write_png. Each chunk is a
  // 4-byte length, 4-byte type, data and 4-byte CRC, hence the step of 12 + length. A missing
  // chunk records a failure and returns 0.
  size_t at = 8;
  while (at + 12 <= file.size()) {
    const size_t length = static_cast<size_t>(file[at]) << 24 | file[at + 1] << 16 |
                          file[at + 2] << 8 | file[at + 3];
    if (std::memcmp(&file[at + 4], type, 4) == 0) return at;
    at += 12 + length;
  }
  ADD_FAILURE() << "no chunk " << type;
  return 0;
}

// Big-endian, as PNG stores its integers.
void put_u32(Bytes& file, size_t at, uint32_t value) {
  file[at] = static_cast<uint8_t>(value >> 24);
  file[at + 1] = static_cast<uint8_t>(value >> 16);
  file[at + 2] = static_cast<uint8_t>(value >> 8);
  file[at + 3] = static_cast<uint8_t>(value);
}

Bytes strip_signature(const Bytes& file) { return Bytes(file.begin() + 8, file.end()); }

PngPicture smooth_picture(int width, int height, bool interlaced) {
  PngPicture p = picture(width, height, 2, 8, image_fixture::smooth_rgb(width, height));
  p.interlaced = interlaced;
  return p;
}

}  // namespace

TEST(PngDecoderTest, ColourTypesDecodeToExpectedPixels) {
  struct Case {
    std::string name;
    PngPicture input;
    int expected_bytes_per_pixel;
    Bytes expected_top_down;
  };
  // Indices 0,1,2 then 2,1,0 into red, green and blue.
  PngPicture palette = picture(3, 2, 3, 8, {0, 1, 2, 2, 1, 0});
  palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  PngPicture palette_trns = palette;
  // Palette alpha: entry 0 gets 0 and entry 1 gets 128. Entry 2 is unlisted and comes out as 255
  // in the expected bytes.
  palette_trns.transparency = {0, 128};
  // 0x21 holds indices 2 and 1, and 0x00 holds index 0 plus a padding nibble, giving (3,2,1),
  // (6,5,4), (9,8,7).
  PngPicture palette4 = picture(3, 1, 3, 4, {0x21, 0x00});
  palette4.palette = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  // Two bytes form the 16-bit key 5. The cases below expect a key to add no alpha channel.
  PngPicture gray_key = picture(2, 1, 0, 8, {5, 6});
  gray_key.transparency = {0, 5};
  PngPicture rgb_key = picture(1, 1, 2, 8, {5, 5, 5});
  rgb_key.transparency = {0, 5};

  // Worked cases. A 1-bit row 0xA0 is 1,0,1,0, which becomes 255,0,255,0. A 4-bit row 0x3F is 3
  // and 15, scaled by 17 to 51 and 255. 16-bit samples keep both big-endian bytes, so RGB takes 6
  // bytes per pixel and RGBA takes 8. Gray is widened to RGB by repeating the sample.
  const std::vector<Case> cases = {
      {"RGB", picture(3, 2, 2, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90}),
       3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {"RGBA", picture(2, 2, 6, 8, {1, 2, 3, 4, 250, 251, 252, 0, 9, 9, 9, 9, 0, 0, 0, 255}), 4,
       {1, 2, 3, 4, 250, 251, 252, 0, 9, 9, 9, 9, 0, 0, 0, 255}},
      {"gray becomes RGB", picture(3, 2, 0, 8, {0, 128, 255, 1, 2, 3}), 3,
       {0, 0, 0, 128, 128, 128, 255, 255, 255, 1, 1, 1, 2, 2, 2, 3, 3, 3}},
      {"gray with alpha becomes RGBA", picture(2, 2, 4, 8, {0, 255, 100, 50, 200, 0, 255, 128}), 4,
       {0, 0, 0, 255, 100, 100, 100, 50, 200, 200, 200, 0, 255, 255, 255, 128}},
      {"palette becomes RGB", palette, 3,
       {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0}},
      {"palette with tRNS becomes RGBA", palette_trns, 4,
       {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0}},
      {"4-bit palette is expanded", palette4, 3, {3, 2, 1, 6, 5, 4, 9, 8, 7}},
      {"16-bit RGB keeps both bytes", picture(2, 1, 2, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x02}),
       6, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x02}},
      {"16-bit gray becomes 16-bit RGB", picture(2, 1, 0, 16, {0xAB, 0xCD, 0x01, 0x02}), 6,
       {0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0x01, 0x02, 0x01, 0x02, 0x01, 0x02}},
      {"16-bit gray with alpha becomes 16-bit RGBA", picture(1, 1, 4, 16, {0x11, 0x12, 0x22, 0x23}), 8,
       {0x11, 0x12, 0x11, 0x12, 0x11, 0x12, 0x22, 0x23}},
      {"16-bit RGBA", picture(1, 1, 6, 16, {1, 2, 3, 4, 5, 6, 7, 8}), 8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"1-bit gray becomes 8-bit RGB", picture(4, 1, 0, 1, {0xA0}), 3,
       {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}},
      {"4-bit gray becomes 8-bit RGB", picture(2, 1, 0, 4, {0x3F}), 3, {51, 51, 51, 255, 255, 255}},
      {"gray transparency key adds no alpha", gray_key, 3, {5, 5, 5, 6, 6, 6}},
      {"RGB transparency key adds no alpha", rgb_key, 3, {5, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stored = image_fixture::stored_png(c.input);
    PngDecoder decoder;
    DecodedImage image;
    ASSERT_TRUE(decoder.decode(stored.data(), stored.size(), image));
    // colour_type and bit_depth report the file header, not the output; gray still reports 0 after
    // becoming RGB.
    EXPECT_EQ(decoder.colour_type(), c.input.colour_type);
    EXPECT_EQ(decoder.bit_depth(), c.input.bit_depth);
    EXPECT_EQ(image.width, c.input.width);
    EXPECT_EQ(image.height, c.input.height);
    ASSERT_EQ(image.bytes_per_pixel, c.expected_bytes_per_pixel);
    EXPECT_EQ(pixels_of(image), bottom_up(c.expected_top_down, c.input.width, c.input.height,
                                          c.expected_bytes_per_pixel));
  }
}

// With 19x13 sides, which are not multiples of 8, the Adam7 passes cover partial blocks. One
// decoder decodes both files, so state left by the first decode must not change the second.
TEST(PngDecoderTest, InterlacedPictureDecodesLikePlainOne) {
  const Bytes plain = image_fixture::stored_png(smooth_picture(19, 13, false));
  const Bytes interlaced = image_fixture::stored_png(smooth_picture(19, 13, true));
  PngDecoder decoder;
  DecodedImage a, b;
  ASSERT_TRUE(decoder.decode(plain.data(), plain.size(), a));
  ASSERT_TRUE(decoder.decode(interlaced.data(), interlaced.size(), b));
  EXPECT_EQ(pixels_of(a), pixels_of(b));
  EXPECT_EQ(pixels_of(a), bottom_up(image_fixture::smooth_rgb(19, 13), 19, 13, 3));
}

TEST(PngDecoderTest, GrayPictureIsRescaledAsRgb) {
  // 6000 bytes are 100x60 samples of gray 90. Each side grows to the next power of two, giving
  // 128x64. The image stays at 3 bytes per pixel because gray was already widened to RGB.
  const Bytes stored = image_fixture::stored_png(picture(100, 60, 0, 8, Bytes(6000, 90)));
  PngDecoder decoder;
  DecodedImage image;
  ASSERT_TRUE(decoder.decode(stored.data(), stored.size(), image));
  ASSERT_TRUE(BringToPowerOfTwo(image));
  EXPECT_EQ(image.width, 128);
  EXPECT_EQ(image.height, 64);
  EXPECT_EQ(image.bytes_per_pixel, 3);
  EXPECT_EQ(decoder.colour_type(), 0);
}

TEST(PngDecoderTest, SignatureCheck) {
  const Bytes file = image_fixture::write_png(picture(1, 1, 2, 8, {1, 2, 3}));
  // A full file passes. Fewer than 8 bytes or a null pointer must fail, and so must a single low
  // bit flipped in any of the 8 signature bytes.
  EXPECT_TRUE(PngDecoder::has_signature(file.data(), file.size()));
  EXPECT_FALSE(PngDecoder::has_signature(file.data(), 7));
  EXPECT_FALSE(PngDecoder::has_signature(nullptr, 8));
  for (size_t i = 0; i < 8; ++i) {
    Bytes bad = file;
    bad[i] ^= 0x01;
    EXPECT_FALSE(PngDecoder::has_signature(bad.data(), bad.size())) << i;
  }
}

TEST(PngDecoderTest, EveryTruncationFailsCleanly) {
  const Bytes stored = image_fixture::stored_png(smooth_picture(9, 7, false));
  PngDecoder decoder;
  // Every prefix from 0 to size-1 bytes is tried, with null passed for the empty one. Failure must
  // leave no pixels and a zero width.
  for (size_t length = 0; length < stored.size(); ++length) {
    // A copy of exactly `length` bytes, so a read past it is seen by the address checker.
    const Bytes cut(stored.begin(), stored.begin() + length);
    DecodedImage image;
    // Each truncated input is expected to fail rather than decode a partial picture.
    EXPECT_FALSE(decoder.decode(cut.empty() ? nullptr : cut.data(), cut.size(), image)) << length;
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
  }
}

TEST(PngDecoderTest, CorruptFilesFailCleanly) {
  const Bytes good = image_fixture::write_png(smooth_picture(9, 7, false));
  const size_t ihdr = find_chunk(good, "IHDR");
  const size_t idat = find_chunk(good, "IDAT");
  // Only the low 16 bits of the IDAT length are read, which is enough for the data of this 9x7
  // picture.
  const size_t idat_length = static_cast<size_t>(good[idat + 2]) << 8 | good[idat + 3];
  struct Case {
    const char* name;
    void (*mutate)(Bytes& file, size_t ihdr, size_t idat, size_t idat_length);
  };
  // Chunk data begins 8 bytes after the length field. In IHDR, +8 is the width, +11 its low byte,
  // +12 the height and +16 the bit depth. Except for the two CRC cases, the CRC is recomputed so
  // that only the changed field is at fault.
  const Case cases[] = {
      {"IDAT CRC wrong", [](Bytes& f, size_t, size_t idat, size_t n) { f[idat + 8 + n] ^= 1; }},
      {"IHDR changed without CRC", [](Bytes& f, size_t ihdr, size_t, size_t) { f[ihdr + 11] ^= 4; }},
      {"width above the limit",
       [](Bytes& f, size_t ihdr, size_t, size_t) {
         put_u32(f, ihdr + 8, kMaxImageSide + 1);
         image_fixture::fix_png_crc(f, ihdr + 4, 13);
       }},
      {"height zero",
       [](Bytes& f, size_t ihdr, size_t, size_t) {
         put_u32(f, ihdr + 12, 0);
         image_fixture::fix_png_crc(f, ihdr + 4, 13);
       }},
      {"huge sides with little data",
       [](Bytes& f, size_t ihdr, size_t, size_t) {
         // 20000x20000 declares far more rows than the short IDAT data holds.
         put_u32(f, ihdr + 8, 20000);
         put_u32(f, ihdr + 12, 20000);
         image_fixture::fix_png_crc(f, ihdr + 4, 13);
       }},
      {"bit depth 3",
       [](Bytes& f, size_t ihdr, size_t, size_t) {
         f[ihdr + 16] = 3;
         image_fixture::fix_png_crc(f, ihdr + 4, 13);
       }},
      {"IDAT not deflate data",
       [](Bytes& f, size_t, size_t idat, size_t n) {
         for (size_t i = 0; i < n; ++i) f[idat + 8 + i] = static_cast<uint8_t>(i * 37 + 11);
         image_fixture::fix_png_crc(f, idat + 4, n);
       }},
      {"IDAT renamed", [](Bytes& f, size_t, size_t idat, size_t n) {
         // A lowercase first letter marks a chunk as ancillary under the PNG standard, so the file
         // no longer has a chunk named IDAT.
         f[idat + 4] = 'i';
         image_fixture::fix_png_crc(f, idat + 4, n);
       }},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    c.mutate(file, ihdr, idat, idat_length);
    // The decoder takes the file without its signature.
    const Bytes stored = strip_signature(file);
    PngDecoder decoder;
    DecodedImage image;
    EXPECT_FALSE(decoder.decode(stored.data(), stored.size(), image)) << c.name;
    EXPECT_EQ(image.pixels, nullptr) << c.name;
  }
}
