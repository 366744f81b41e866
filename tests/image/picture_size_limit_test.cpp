// Pictures whose header claims more than the decoders may make (4096 x 4096 pixels, or more
// tiles than the data can code) are refused from the header, and a document that holds one
// fails to load with status 6. Fixtures are real files made with the libraries, a hand-made
// JPEG-2000 code stream whose tiles code nothing, and a crafted code stream kept in
// tests/fixtures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/image/decoded_image.h"
#include "plugins/image/image_plugin_descs.h"
#include "plugins/image/jpeg2000_decoder.h"
#include "plugins/image/jpeg_decoder.h"
#include "plugins/image/jpg_image_decoder.h"
#include "plugins/image/jpg_image_importer.h"
#include "plugins/image/png_decoder.h"
#include "plugins/image/png_image_importer.h"
#include "runtime/chunk_reader.h"
#include "runtime/player.h"
#include "tests/image/image_fixture.h"
#include "tests/image/plugin_fixture.h"

using plugin_fixture::Bytes;
using plugin_fixture::ChunkBuilder;

namespace {

constexpr int64_t kLimit = 16777216;  // 4096 * 4096

Bytes read_fixture(const char* name) {
  return image_fixture::read_file(std::string(SORVANTE_TEST_FIXTURES) + "/" + name);
}

// A gray PNG of one bit a pixel, every pixel white: small to write and to store at any size,
// decoded as 8-bit RGB.
Bytes white_png(int width, int height) {
  image_fixture::PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colour_type = 0;
  picture.bit_depth = 1;
  picture.rows.assign(static_cast<size_t>((width + 7) / 8) * height, 0xFF);
  return image_fixture::write_png(picture);
}

void put_be16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void put_be32(Bytes& out, uint32_t value) {
  put_be16(out, value >> 16);
  put_be16(out, value & 0xFFFF);
}

// A JPEG-2000 code stream of one 8-bit component, no wavelet levels, one layer, whose first
// coded_tiles tiles each hold one empty packet: every sample decodes to 0, shown as 128.
// Written by hand so that huge sides cost a few dozen bytes.
Bytes empty_code_stream(uint32_t width, uint32_t height, uint32_t tile_width,
                        uint32_t tile_height, uint32_t coded_tiles) {
  Bytes out;
  put_be16(out, 0xFF4F);  // SOC
  put_be16(out, 0xFF51);  // SIZ
  put_be16(out, 41);
  put_be16(out, 0);  // capabilities
  put_be32(out, width);
  put_be32(out, height);
  put_be32(out, 0);
  put_be32(out, 0);
  put_be32(out, tile_width);
  put_be32(out, tile_height);
  put_be32(out, 0);
  put_be32(out, 0);
  put_be16(out, 1);                                      // components
  out.insert(out.end(), {7, 1, 1});                      // 8-bit unsigned, not subsampled
  put_be16(out, 0xFF52);                                 // COD
  put_be16(out, 12);
  out.insert(out.end(), {0, 0, 0, 1, 0, 0, 4, 4, 0, 1});  // LRCP, 1 layer, 0 levels, 64x64, 5/3
  put_be16(out, 0xFF5C);                                 // QCD
  put_be16(out, 4);
  out.insert(out.end(), {0x40, 8 << 3});  // no quantisation, 2 guard bits, exponent 8
  for (uint32_t tile = 0; tile < coded_tiles; ++tile) {
    put_be16(out, 0xFF90);  // SOT
    put_be16(out, 10);
    put_be16(out, tile);
    put_be32(out, 15);  // the tile-part: SOT, SOD and one byte
    out.insert(out.end(), {0, 1});
    put_be16(out, 0xFF93);  // SOD
    out.push_back(0);       // an empty packet
  }
  put_be16(out, 0xFFD9);  // EOC
  return out;
}

// The code stream in a JP2 file (signature, file type, gray header and colour boxes).
Bytes in_jp2(const Bytes& code_stream, uint32_t width, uint32_t height) {
  Bytes out = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  put_be32(out, 20);
  out.insert(out.end(), {'f', 't', 'y', 'p', 'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
  put_be32(out, 8 + 22 + 15);
  out.insert(out.end(), {'j', 'p', '2', 'h'});
  put_be32(out, 22);
  out.insert(out.end(), {'i', 'h', 'd', 'r'});
  put_be32(out, height);
  put_be32(out, width);
  put_be16(out, 1);
  out.insert(out.end(), {7, 7, 0, 0});
  put_be32(out, 15);
  out.insert(out.end(), {'c', 'o', 'l', 'r', 1, 0, 0});
  put_be32(out, 17);  // gray
  put_be32(out, static_cast<uint32_t>(8 + code_stream.size()));
  out.insert(out.end(), {'j', 'p', '2', 'c'});
  out.insert(out.end(), code_stream.begin(), code_stream.end());
  return out;
}

// A stored-image document: name, loaded flag and the stored bytes.
Bytes importer_document(const Bytes& stored) {
  ChunkBuilder b;
  b.begin(0x1000, 1).text("picture").end();
  b.begin(0x2000, 1).u8(1).end();
  b.begin(0x3000, 1).u32(static_cast<uint32_t>(stored.size())).bytes(stored).end();
  return b.object_document();
}

TEST(PictureSizeLimit, IsSixteenMegapixels) {
  const struct {
    int64_t width, height;
    bool acceptable;
  } cases[] = {
      {1, 1, true},
      {4096, 4096, true},         // 16,777,216: the limit itself
      {4097, 4096, false},        // 16,781,312
      {4096, 4097, false},
      {32768, 512, true},         // the longest side at the limit
      {32768, 513, false},
      {32769, 1, false},          // a side the rescaler cannot step over
      {1, 32769, false},
      {16384, 16384, false},      // 268,435,456
      {8193, 6944, false},        // 56,892,192
      {0, 1, false},
      {1, 0, false},
      {-4096, -4096, false},      // a positive product of negative sides
      {INT64_MAX, INT64_MAX, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodedImage::is_acceptable_picture(c.width, c.height), c.acceptable)
        << c.width << "x" << c.height;
  }
  EXPECT_EQ(kMaxImagePixels, kLimit);
  DecodedImage image;
  EXPECT_FALSE(image.allocate(4097, 4096, 1));
  EXPECT_EQ(image.pixels, nullptr);
  ASSERT_TRUE(image.allocate(4096, 4096, 1));
  EXPECT_EQ(image.byte_size(), static_cast<size_t>(kLimit));
}

TEST(PictureSizeLimit, PngHeaderDecides) {
  const struct {
    int width, height;
    bool decodes;
  } cases[] = {{4096, 4096, true}, {4097, 4096, false}, {4096, 4097, false}, {16384, 16384, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Bytes file = white_png(c.width, c.height);
    PngDecoder decoder;
    DecodedImage image;
    ASSERT_EQ(decoder.decode(file.data() + 8, file.size() - 8, image), c.decodes);
    EXPECT_EQ(decoder.colour_type(), 0);  // the header was read either way
    if (!c.decodes) {
      EXPECT_EQ(image.pixels, nullptr);
      continue;
    }
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    ASSERT_EQ(image.bytes_per_pixel, 3);
    EXPECT_EQ(image.pixels[0], 255);
    EXPECT_EQ(image.pixels[image.byte_size() - 1], 255);
  }
}

TEST(PictureSizeLimit, JpegHeaderDecides) {
  const struct {
    int width, height;
    bool decodes;
  } cases[] = {{4096, 4096, true}, {4097, 4096, false}, {4096, 4097, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Bytes samples(static_cast<size_t>(c.width) * c.height, 200);
    const Bytes file = image_fixture::write_jpeg(c.width, c.height, 1, samples, 50);
    DecodedImage image;
    ASSERT_EQ(JpegDecoder::decode(file.data(), file.size(), image), c.decodes);
    if (!c.decodes) {
      EXPECT_EQ(image.pixels, nullptr);
      continue;
    }
    EXPECT_EQ(image.width, c.width);
    EXPECT_NEAR(image.pixels[image.byte_size() / 2], 200, 2);
  }
}

TEST(PictureSizeLimit, Jpeg2000HeaderDecidesSidesAndTiles) {
  const struct {
    const char* what;
    uint32_t width, height, tile_width, tile_height, coded_tiles;
    bool decodes;
  } cases[] = {
      {"one tile", 64, 48, 64, 48, 1, true},
      {"64 tiles, all coded", 64, 64, 8, 8, 64, true},
      {"at the limit", 4096, 4096, 4096, 4096, 1, true},
      {"one column over the limit", 4097, 4096, 4097, 4096, 1, false},
      {"one row over the limit", 4096, 4097, 4096, 4097, 1, false},
      {"4096 tiles in 60 bytes", 64, 64, 1, 1, 1, false},
      {"4096 tiles, 20 coded", 64, 64, 1, 1, 20, false},
      {"16 million tiles", 32768, 512, 1, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes code_stream =
        empty_code_stream(c.width, c.height, c.tile_width, c.tile_height, c.coded_tiles);
    const Bytes jp2 = in_jp2(code_stream, c.width, c.height);
    // The limit itself is decoded once: it takes a while, and both forms share the check.
    const bool at_limit = int64_t{c.width} * c.height == kLimit;
    for (const Bytes* file : {&code_stream, &jp2}) {
      if (at_limit && file == &jp2) continue;
      DecodedImage image;
      ASSERT_EQ(Jpeg2000Decoder::decode(file->data(), file->size(), image), c.decodes)
          << (file == &jp2 ? "jp2" : "code stream");
      if (!c.decodes) {
        EXPECT_EQ(image.pixels, nullptr);
        continue;
      }
      EXPECT_EQ(image.width, static_cast<int>(c.width));
      EXPECT_EQ(image.height, static_cast<int>(c.height));
      ASSERT_EQ(image.bytes_per_pixel, 3);
      EXPECT_EQ(image.pixels[0], 128);
      EXPECT_EQ(image.pixels[image.byte_size() - 1], 128);
    }
  }
}

TEST(PictureSizeLimit, Jp2WithoutCodeStreamBoxIsRefused) {
  const Bytes code_stream = empty_code_stream(16, 16, 16, 16, 1);
  Bytes jp2 = in_jp2(code_stream, 16, 16);
  // The last box renamed: the file has no code stream.
  const size_t jp2c = jp2.size() - code_stream.size() - 4;
  ASSERT_EQ(std::memcmp(&jp2[jp2c], "jp2c", 4), 0);
  jp2[jp2c + 3] = 'x';
  DecodedImage image;
  EXPECT_FALSE(Jpeg2000Decoder::decode(jp2.data(), jp2.size(), image));
  // A box whose length runs past the file.
  jp2[jp2c + 3] = 'c';
  jp2[jp2c - 4] = 0x7F;
  EXPECT_FALSE(Jpeg2000Decoder::decode(jp2.data(), jp2.size(), image));
}

// The crafted code stream claims 8193 x 6944 pixels in 55,769 tiles of 32 x 32 and codes
// almost none of them in 864 bytes.
TEST(HeaderBombFixture, IsRefusedByTheDecoderAndTheImporter) {
  const Bytes bomb = read_fixture("j2k-header-bomb.j2k");
  ASSERT_EQ(bomb.size(), 864u);
  EXPECT_EQ(JpgImageDecoder::detect(bomb.data(), bomb.size()),
            JpgImageDecoder::Format::kCodeStream);
  DecodedImage image;
  EXPECT_FALSE(JpgImageDecoder::decode(bomb.data(), bomb.size(), image));
  EXPECT_EQ(image.pixels, nullptr);

  JpgImageImporter from_file;
  EXPECT_FALSE(from_file.load_file(SORVANTE_TEST_FIXTURES "/j2k-header-bomb.j2k", nullptr));
  EXPECT_FALSE(from_file.is_loaded());
  EXPECT_EQ(from_file.get_data(), nullptr);

  JpgImageImporter stored;
  EXPECT_EQ(plugin_fixture::load_object(importer_document(bomb), stored), IO_WRONG_FORMAT);
  EXPECT_FALSE(stored.is_loaded());
  EXPECT_STREQ(stored.get_info(), "error loading file");
}

TEST(HeaderBombFixture, DocumentHoldingItFailsToLoadWithStatus6) {
  setenv("SORVANTE_UNATTENDED", "window", 1);
  const Bytes bomb = read_fixture("j2k-header-bomb.j2k");
  ASSERT_FALSE(bomb.empty());
  const Bytes png = white_png(16384, 16384);
  const Bytes png_stored(png.begin() + 8, png.end());
  const struct {
    const char* what;
    ClassIdC class_id;
    const char* class_name;
    const Bytes* stored;
  } cases[] = {
      {"JPEG-2000 header bomb", ClassIdC(0x66600004, 0x10), "VRK JPG Image", &bomb},
      {"16384 x 16384 PNG", ClassIdC(0x66600003, 0x10), "VRK PNG Image", &png_stored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One file-list entry holding the importer, as the player reads documents.
    ChunkBuilder b;
    b.begin(0x1000, 0x10000).u32(c.class_id.get_id_a()).u32(c.class_id.get_id_b());
    b.text(c.class_name);
    b.begin(0x1000, 1).text("picture").end();
    b.begin(0x2000, 1).u8(1).end();
    b.begin(0x3000, 1).u32(static_cast<uint32_t>(c.stored->size())).bytes(*c.stored).end();
    b.end();
    const Bytes document = b.document();

    PlayerC player;
    player.register_class(JpgImageDesc());
    player.register_class(PngImageDesc());
    player.init(nullptr, false);
    EXPECT_EQ(player.load_document_from_memory(document.data(), document.size()),
              IO_WRONG_FORMAT);
  }
}

}  // namespace
