#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/image/image_plugin_descs.h"
#include "plugins/image/jpg_image_importer.h"
#include "plugins/image/png_image_importer.h"
#include "runtime/chunk_reader.h"
#include "runtime/vrk_class_ids.h"
#include "tests/image/image_fixture.h"
#include "tests/image/plugin_fixture.h"

using plugin_fixture::Bytes;
using plugin_fixture::ChunkBuilder;

namespace {

// The importers keep a PNG file without its first 8 signature bytes, so the tests use this to
// build the stored form a document chunk holds and to compare against it.
Bytes without_signature(const Bytes& file) { return Bytes(file.begin() + 8, file.end()); }

// A stored-image document: name, loaded flag and, when given, the stored bytes.
Bytes importer_document(const std::string& name, uint8_t loaded, const Bytes* stored) {
  // The chunks go in a fixed order: name text, one byte for the loaded flag, then a u32 length
  // followed by that many stored bytes.
  ChunkBuilder b;
  b.begin(0x1000, 1).text(name).end();
  b.begin(0x2000, 1).u8(loaded).end();
  // With no stored bytes the document has no 0x3000 chunk at all, and the import then ends with
  // IO_WRONG_FORMAT (see StoredBytesDecodeWhateverTheLoadedFlagSays).
  if (stored != nullptr) {
    b.begin(0x3000, 1).u32(static_cast<uint32_t>(stored->size())).bytes(*stored).end();
  }
  return b.object_document();
}

TEST(ImagePluginDescs, AnswerTheirTables) {
  struct Case {
    PluginClass::ClassDescC* desc;
    int type;
    ClassIdC id;
    uint32_t super;
    const char* name;
    const char* long_name;
    int extensions;
  };
  // One row per descriptor: the two importers share one super class id and differ from the three
  // effects; only the importers list file extensions.
  const Case cases[] = {
      {SimpleImageDesc(), 1, CLASS_SIMPLE_IMAGE_EFFECT, 0x1000000, "VRK Simple Image",
       "VRK Simple Image Effect", 0},
      {ExtendedImageDesc(), 1, ClassIdC(0x66600011, 0x10), 0x1000000, "VRK Extended Image",
       "VRK Extended Image Effect", 0},
      {RenderStateDesc(), 1, ClassIdC(0x66600001, 0x10), 0x1000000, "VRK Render State",
       "VRK Render State Effect", 0},
      {PngImageDesc(), 2, ClassIdC(0x66600003, 0x10), 0x2000001, "VRK PNG Image",
       "VRK PNG Image Importer", 1},
      {JpgImageDesc(), 2, ClassIdC(0x66600004, 0x10), 0x2000001, "VRK JPG Image",
       "VRK JPG/JPEG-2000 Importer", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.desc->get_class_type(), c.type);
    EXPECT_EQ(c.desc->get_class_id(), c.id);
    EXPECT_EQ(c.desc->get_super_class_id().get_id(), c.super);
    EXPECT_STREQ(c.desc->get_name(), c.name);
    EXPECT_STREQ(c.desc->get_long_name(), c.long_name);
    EXPECT_EQ(c.desc->get_extension_count(), c.extensions);
    // An index equal to the count and a negative index both answer null, so get_extension checks
    // both ends of its range.
    EXPECT_EQ(c.desc->get_extension(c.extensions), nullptr);
    EXPECT_EQ(c.desc->get_extension(-1), nullptr);
    // Each descriptor reports one required interface; asking for index 1, past that count, still
    // answers a pointer, and it holds a zero id.
    EXPECT_EQ(c.desc->get_required_interface_count(), 1);
    EXPECT_EQ(*c.desc->get_required_interface(0), ClassIdC(0, 10000));
    EXPECT_EQ(*c.desc->get_required_interface(1), ClassIdC(0, 0));
    // create() hands back a new object that the test owns and must release.
    CoreObjectC* object = c.desc->create();
    ASSERT_NE(object, nullptr);
    object->release();
  }
  EXPECT_STREQ(PngImageDesc()->get_extension(0), "png");
  const char* jpg[] = {"jpg", "jp2", "jpc", "j2k", "j2c", "jpx"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(JpgImageDesc()->get_extension(i), jpg[i]);
  // Only the last three characters of the help URL are compared.
  EXPECT_EQ(std::string(SimpleImageDesc()->get_help_url()).substr(
                std::string(SimpleImageDesc()->get_help_url()).size() - 3),
            "img");
}

// texture_width and texture_height are the power-of-two sides of the rescaled data; info_prefix is
// how get_info() must begin.
struct PngCase {
  const char* name;
  image_fixture::PngPicture picture;
  int bytes_per_pixel;
  int texture_width, texture_height;
  const char* info_prefix;
};

// Unlike the seed writer's helper, this one takes the row bytes ready-made, plus an optional
// palette and transparency list.
image_fixture::PngPicture png(int w, int h, int colour_type, int depth, Bytes rows,
                              Bytes palette = {}, Bytes transparency = {}) {
  image_fixture::PngPicture p;
  p.width = w;
  p.height = h;
  p.colour_type = colour_type;
  p.bit_depth = depth;
  p.rows = std::move(rows);
  p.palette = std::move(palette);
  p.transparency = std::move(transparency);
  return p;
}

// The cases show that gray becomes 3 bytes a pixel, gray with alpha 4, a palette 3 (or 4 with a
// transparency list), and 16-bit RGB 6, while the sides round to powers of two: 100x60 gives
// 128x64, 300x200 gives 256x256 and 5x3 gives 8x4.
TEST(PngImageImporter, ImportsEachKindAndRescales) {
  const PngCase cases[] = {
      {"gray", png(100, 60, 0, 8, Bytes(100 * 60, 77)), 3, 128, 64, "GRAY 100x60x24 | "},
      {"rgb", png(300, 200, 2, 8, Bytes(300 * 200 * 3, 255)), 3, 256, 256, "RGB 300x200x24 | "},
      {"gray alpha", png(4, 4, 4, 8, Bytes(4 * 4 * 2, 9)), 4, 4, 4, "GRAYA 4x4x32 | "},
      {"palette", png(5, 3, 3, 8, Bytes(15, 1), Bytes{0, 0, 0, 10, 200, 30}), 3, 8, 4, "PAL 5x3 | "},
      {"palette with transparency", png(4, 4, 3, 8, Bytes(16, 0), Bytes{1, 2, 3}, Bytes{128}), 4, 4,
       4, "PAL 4x4 | "},
      {"16-bit rgb", png(4, 4, 2, 16, Bytes(4 * 4 * 6, 0x80)), 6, 4, 4, "RGB 4x4x48 | "},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = image_fixture::write_png(c.picture);
    const std::string path = plugin_fixture::write_temp_file("kind.png", file);
    PngImageImporter importer;
    ASSERT_TRUE(importer.load_file(path.c_str(), nullptr));
    std::remove(path.c_str());
    EXPECT_TRUE(importer.is_loaded());
    EXPECT_EQ(importer.get_bytes_per_pixel(), c.bytes_per_pixel);
    EXPECT_EQ(importer.get_data_bpp(), c.bytes_per_pixel * 8);
    EXPECT_EQ(importer.get_data_width(), c.texture_width);
    EXPECT_EQ(importer.get_data_height(), c.texture_height);
    // The pitch is counted in pixels, so it equals the texture width and not the width times bytes
    // per pixel.
    EXPECT_EQ(importer.get_data_pitch(), c.texture_width);
    EXPECT_FLOAT_EQ(importer.get_width(), static_cast<float>(c.picture.width));
    EXPECT_FLOAT_EQ(importer.get_height(), static_cast<float>(c.picture.height));
    // Loaded from a file, the stored bytes are that file less its 8-byte signature, the same form
    // a document chunk carries.
    EXPECT_EQ(importer.get_stored_size(), file.size() - 8);
    EXPECT_EQ(std::memcmp(importer.get_stored_bytes(), file.data() + 8, file.size() - 8), 0);
    // rfind(prefix, 0) == 0 tests only that the info line starts with the prefix.
    EXPECT_EQ(std::string(importer.get_info()).rfind(c.info_prefix, 0), 0u) << importer.get_info();
    EXPECT_STREQ(importer.get_file_name(), path.c_str());
  }
}

// Goes through load_object instead of load_file, so the stored chunk, not a file on disk, supplies
// the picture.
TEST(PngImageImporter, InfoLineGivesSizes) {
  PngImageImporter importer;
  const Bytes file = image_fixture::write_png(png(300, 200, 2, 8, Bytes(300 * 200 * 3, 255)));
  const Bytes stored = without_signature(file);
  ASSERT_EQ(plugin_fixture::load_object(importer_document("a.png", 1, &stored), importer), IO_END);
  // The full info line, traced for 300x200 RGB: the stored size in KB, then the texture size 256 *
  // 256 * 3 = 196608 bytes = 192.00KB, then the texture sides.
  char expected[256];
  std::snprintf(expected, sizeof(expected), "RGB 300x200x24 | %.2fKB | 192.00KB | 256x256",
                (file.size() - 8) / 1024.0);
  EXPECT_STREQ(importer.get_info(), expected);
  // A rescaled constant white picture comes out slightly darker.
  const auto* pixels = static_cast<const uint8_t*>(importer.get_data());
  // Index 256 * 128 * 3 + 128 * 3 is the first byte of pixel (128, 128) in a 256-wide texture of
  // 3-byte pixels; the 253 matches the rescaler tests' white.
  EXPECT_EQ(pixels[0], 253);
  EXPECT_EQ(pixels[256 * 128 * 3 + 128 * 3], 253);
}

// Every failed load_file must leave the importer unloaded, with the fixed info text "error loading
// file".
TEST(PngImageImporter, RefusesFilesThatAreNotPng) {
  const Bytes good = image_fixture::write_png(png(4, 4, 2, 8, Bytes(48, 1)));
  // Flipping the low bit of byte 3 spoils the signature while the length stays the same.
  Bytes wrong_signature = good;
  wrong_signature[3] ^= 1;
  // Half the file keeps a valid signature and header but loses the image data.
  Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", Bytes{}},
      {"shorter than the signature", Bytes(good.begin(), good.begin() + 7)},
      {"one wrong signature byte", wrong_signature},
      {"data end early", truncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = plugin_fixture::write_temp_file("bad.png", c.bytes);
    PngImageImporter importer;
    EXPECT_FALSE(importer.load_file(path.c_str(), nullptr));
    std::remove(path.c_str());
    EXPECT_FALSE(importer.is_loaded());
    EXPECT_STREQ(importer.get_info(), "error loading file");
  }
  // A path that cannot be opened fails the same way, with no file written first.
  PngImageImporter missing;
  EXPECT_FALSE(missing.load_file("/nonexistent/folder/x.png", nullptr));
}

// tolerance is the allowed distance per channel: JPEG is lossy, so it gets a few levels, while the
// JPEG 2000 fixtures must decode exactly.
struct JpgCase {
  const char* name;
  Bytes file;
  int width, height;
  uint8_t r, g, b;
  int tolerance;
};

// One importer class takes JPEG, JP2 and raw JPEG 2000 code streams; the sides used are already
// powers of two, so the data keeps them.
TEST(JpgImageImporter, DecodesJpegAndJpeg2000) {
  const JpgCase cases[] = {
      {"jpeg", plugin_fixture::solid_jpeg(64, 64, 200, 100, 50), 64, 64, 200, 100, 50, 4},
      {"jp2", plugin_fixture::solid_j2k(64, 32, true, 10, 220, 90), 64, 32, 10, 220, 90, 0},
      {"code stream", plugin_fixture::solid_j2k(32, 32, false, 90, 60, 30), 32, 32, 90, 60, 30, 0},
  };
  for (const JpgCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = plugin_fixture::write_temp_file("picture.jpg", c.file);
    JpgImageImporter importer;
    ASSERT_TRUE(importer.load_file(path.c_str(), nullptr));
    std::remove(path.c_str());
    // Unlike PNG, the whole file is kept as the stored bytes, with nothing removed from the front.
    EXPECT_EQ(importer.get_stored_size(), c.file.size());
    EXPECT_EQ(importer.get_bytes_per_pixel(), 3);
    EXPECT_EQ(importer.get_data_width(), c.width);
    EXPECT_EQ(importer.get_data_height(), c.height);
    const auto* pixels = static_cast<const uint8_t*>(importer.get_data());
    // Byte offset of the centre pixel: for 64x32 it is (16 * 64 + 32) * 3 = 3168.
    const size_t middle = (static_cast<size_t>(c.height / 2) * c.width + c.width / 2) * 3;
    EXPECT_NEAR(pixels[middle], c.r, c.tolerance);
    EXPECT_NEAR(pixels[middle + 1], c.g, c.tolerance);
    EXPECT_NEAR(pixels[middle + 2], c.b, c.tolerance);
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), "RGB %dx%dx24 | ", c.width, c.height);
    EXPECT_EQ(std::string(importer.get_info()).rfind(prefix, 0), 0u) << importer.get_info();
  }
}

// 640 rounds down to 512 and 480 rounds up to 512, giving a 512 * 512 * 3 = 786432-byte texture,
// shown as 768.00KB.
TEST(JpgImageImporter, JpegOf640x480BecomesA512Texture) {
  JpgImageImporter importer;
  const Bytes file = plugin_fixture::solid_jpeg(640, 480, 30, 30, 30);
  ASSERT_EQ(plugin_fixture::load_object(importer_document("b.jpg", 1, &file), importer), IO_END);
  EXPECT_EQ(std::string(importer.get_info()).rfind("RGB 640x480x24 | ", 0), 0u);
  EXPECT_NE(std::string(importer.get_info()).find("| 768.00KB | 512x512"), std::string::npos)
      << importer.get_info();
}

// Stored bytes that cannot be decoded make load_object answer IO_WRONG_FORMAT and leave no pixels
// behind, whichever importer reads them.
TEST(TextureImageImporters, BrokenStoredPicturesGiveStatus6) {
  const Bytes png_file = image_fixture::write_png(png(8, 8, 2, 8, Bytes(8 * 8 * 3, 40)));
  const Bytes jpeg = plugin_fixture::solid_jpeg(16, 16, 1, 2, 3);
  const Bytes jp2 = plugin_fixture::solid_j2k(16, 16, true, 1, 2, 3);
  const Bytes j2k = plugin_fixture::solid_j2k(16, 16, false, 1, 2, 3);
  // keep must not exceed b.size(); each call below passes half the size or less.
  auto cut = [](const Bytes& b, size_t keep) { return Bytes(b.begin(), b.begin() + static_cast<long>(keep)); };
  // XORs every seventh byte from one third of the way in, so the front third of the file is left
  // as it was.
  auto corrupt = [](Bytes b) {
    for (size_t i = b.size() / 3; i < b.size(); i += 7) b[i] ^= 0x5A;
    return b;
  };
  struct Case {
    const char* name;
    bool is_png;
    Bytes stored;
  };
  // The PNG cases store the file without its signature, because the PNG importer's chunk holds
  // that form.
  const Case cases[] = {
      {"png truncated", true, cut(without_signature(png_file), without_signature(png_file).size() - 20)},
      {"png corrupt", true, corrupt(without_signature(png_file))},
      {"png empty", true, Bytes{}},
      {"jpeg truncated", false, cut(jpeg, jpeg.size() / 2)},
      {"jpeg corrupt", false, corrupt(jpeg)},
      {"jp2 truncated", false, cut(jp2, jp2.size() / 2)},
      {"jp2 corrupt", false, corrupt(jp2)},
      {"code stream truncated", false, cut(j2k, j2k.size() / 2)},
      {"not a picture", false, Bytes(100, 0x42)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PngImageImporter png_importer;
    JpgImageImporter jpg_importer;
    // Both importers are built each time round, and the reference picks the one the case names.
    TextureImageImportable& importer =
        c.is_png ? static_cast<TextureImageImportable&>(png_importer) : jpg_importer;
    EXPECT_EQ(plugin_fixture::load_object(importer_document("x", 1, &c.stored), importer),
              IO_WRONG_FORMAT);
    EXPECT_FALSE(importer.is_loaded());
    EXPECT_EQ(importer.get_data(), nullptr);
    EXPECT_STREQ(importer.get_info(), "error loading file");
  }
}

// The length word in the stored chunk is compared with the bytes the chunk really holds, and a
// mismatch is a read error, not a format error.
TEST(TextureImageImporters, StoredSizeIsCheckedAgainstTheChunk) {
  const Bytes file = plugin_fixture::solid_jpeg(8, 8, 9, 9, 9);
  ChunkBuilder b;
  b.begin(0x1000, 1).text("big.jpg").end();
  // Claims 2 GB but holds a few hundred bytes: refused before anything is allocated.
  b.begin(0x3000, 1).u32(0x80000000u).bytes(file).end();
  JpgImageImporter importer;
  // No name or loaded-flag chunk is needed to reach this check.
  EXPECT_EQ(plugin_fixture::load_object(b.object_document(), importer), IO_READ_ERROR);
  EXPECT_FALSE(importer.is_loaded());
  EXPECT_EQ(importer.get_stored_size(), 0u);
}

// Each case first loads a good picture, then loads a document that breaks after its good chunks,
// so any state set by those chunks or by the earlier load must be undone.
TEST(TextureImageImporters, BrokenChunkListEndsTheLoadWithItsStatusAndLeavesNothing) {
  const Bytes before = plugin_fixture::solid_jpeg(16, 8, 50, 60, 70);
  const Bytes file = plugin_fixture::solid_jpeg(8, 8, 9, 9, 9);
  // Each list holds a good name, loaded flag and stored picture first, then breaks.
  auto good_chunks = [&](ChunkBuilder& b) -> ChunkBuilder& {
    b.begin(0x1000, 1).text("e.jpg").end();
    b.begin(0x2000, 1).u8(1).end();
    return b.begin(0x3000, 1).u32(static_cast<uint32_t>(file.size())).bytes(file).end();
  };
  // The three raw words after the good chunks form a chunk whose size runs far past the end of the
  // document.
  ChunkBuilder past_parent;
  good_chunks(past_parent).u32(0x4000).u32(1).u32(0x7FFFFFF0);
  ChunkBuilder field_overruns;
  good_chunks(field_overruns).begin(0x2000, 1).end();  // no byte for the flag
  // The name's length bytes claim more text than the document holds.
  ChunkBuilder string_too_long;
  good_chunks(string_too_long).begin(0x1000, 1).u8(0xFF).u8(0xFF).u8('x').end();
  const struct {
    const char* name;
    Bytes document;
  } cases[] = {
      {"a chunk that runs past its parent", past_parent.object_document()},
      {"a field that overruns its chunk", field_overruns.object_document()},
      {"a name longer than the document", string_too_long.object_document()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JpgImageImporter importer;
    // Loaded before, so that pixels or a flag left over from then would show.
    ASSERT_EQ(plugin_fixture::load_object(importer_document("a.jpg", 1, &before), importer),
              IO_END);
    ASSERT_TRUE(importer.is_loaded());
    // A broken chunk list ends with IO_READ_ERROR, even though a good stored picture was already
    // read in the same load.
    EXPECT_EQ(plugin_fixture::load_object(c.document, importer), IO_READ_ERROR);
    EXPECT_FALSE(importer.is_loaded());
    EXPECT_EQ(importer.get_data(), nullptr);
    EXPECT_EQ(importer.get_data_width(), 0);
    EXPECT_EQ(importer.get_data_height(), 0);
    EXPECT_EQ(importer.get_width(), 0.0f);
    EXPECT_EQ(importer.get_stored_size(), 0u);
    EXPECT_EQ(importer.get_stored_bytes(), nullptr);
    EXPECT_STREQ(importer.get_info(), "error loading file");
    // Saved again, it holds no picture.
    const Bytes saved = plugin_fixture::save_object(importer);
    // A fresh importer, so nothing loaded earlier can affect the result.
    JpgImageImporter reloaded;
    // What was saved has no stored bytes, so reading it back gives the same IO_WRONG_FORMAT as a
    // document without a stored chunk.
    EXPECT_EQ(plugin_fixture::load_object(saved, reloaded), IO_WRONG_FORMAT);
  }
}

// A document that holds only stored chunks is enough for a full load.
TEST(TextureImageImporters, SecondStoredChunkReplacesTheFirst) {
  const Bytes first = plugin_fixture::solid_jpeg(8, 8, 9, 9, 9);
  const Bytes second = plugin_fixture::solid_jpeg(16, 8, 200, 200, 200);
  ChunkBuilder b;
  b.begin(0x3000, 1).u32(static_cast<uint32_t>(first.size())).bytes(first).end();
  // The second 0x3000 chunk takes the place of the first, so both the size and the decoded width
  // come from the 16x8 picture.
  b.begin(0x3000, 1).u32(static_cast<uint32_t>(second.size())).bytes(second).end();
  JpgImageImporter importer;
  EXPECT_EQ(plugin_fixture::load_object(b.object_document(), importer), IO_END);
  EXPECT_EQ(importer.get_stored_size(), second.size());
  EXPECT_EQ(importer.get_data_width(), 16);
}

TEST(TextureImageImporters, StoredBytesDecodeWhateverTheLoadedFlagSays) {
  const Bytes file = plugin_fixture::solid_jpeg(8, 8, 9, 9, 9);
  JpgImageImporter importer;
  // The loaded flag is written as 0, yet the stored bytes still decode.
  EXPECT_EQ(plugin_fixture::load_object(importer_document("c.jpg", 0, &file), importer), IO_END);
  // is_loaded() follows the decode result, not the stored flag.
  EXPECT_TRUE(importer.is_loaded());
  EXPECT_STREQ(importer.get_file_name(), "c.jpg");
  // Without stored bytes nothing decodes.
  JpgImageImporter empty;
  // With the flag at 1 but no stored chunk, there is nothing to decode.
  EXPECT_EQ(plugin_fixture::load_object(importer_document("d.jpg", 1, nullptr), empty),
            IO_WRONG_FORMAT);
}

// Saving, loading into a fresh object and saving again must give the same bytes, for each importer
// class.
TEST(TextureImageImporters, SaveLoadSaveIsStable) {
  const Bytes png_file = image_fixture::write_png(png(30, 20, 2, 8, Bytes(30 * 20 * 3, 90)));
  const Bytes jpeg = plugin_fixture::solid_jpeg(16, 16, 1, 2, 3);
  PngImageImporter png_first;
  const Bytes png_stored = without_signature(png_file);
  ASSERT_EQ(plugin_fixture::load_object(importer_document("p.png", 1, &png_stored), png_first), IO_END);
  JpgImageImporter jpg_first;
  ASSERT_EQ(plugin_fixture::load_object(importer_document("j.jpg", 1, &jpeg), jpg_first), IO_END);
  for (TextureImageImportable* first : {static_cast<TextureImageImportable*>(&png_first),
                                        static_cast<TextureImageImportable*>(&jpg_first)}) {
    const Bytes saved = plugin_fixture::save_object(*first);
    // create() on an existing importer gives a new object of the same class; it is released at the
    // end of the step.
    CoreObjectC* second = first->create();
    auto* importer = static_cast<TextureImageImportable*>(second);
    EXPECT_EQ(plugin_fixture::load_object(saved, *importer), IO_END);
    // Compared byte for byte with the first save.
    EXPECT_EQ(plugin_fixture::save_object(*importer), saved);
    second->release();
  }
}

TEST(TextureImageImporters, AnswerTheImportableOperations) {
  JpgImageImporter importer;
  // An image reports -1 as its duration.
  EXPECT_EQ(importer.get_duration(nullptr), -1);
  EXPECT_EQ(importer.get_default_effect(), CLASS_SIMPLE_IMAGE_EFFECT);
  EXPECT_EQ(importer.get_super_class_id(), SUPERCLASS_IMAGE_IMPORT);
  EXPECT_EQ(importer.get_class_id(), CLASS_JPG_IMAGE_IMPORT);
  EXPECT_STREQ(importer.get_class_name(), "VRK JPG Image");
  EXPECT_EQ(importer.initialize(1, nullptr, nullptr), 0);  // no device: nothing happens
  // No texture exists before initialize() runs with a device.
  EXPECT_EQ(importer.get_texture(), 0u);
}

}  // namespace
