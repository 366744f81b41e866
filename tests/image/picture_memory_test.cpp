// A picture holds the document's memory for its power-of-two pixels and the texture to be made
// of them, from its load until the last importer sharing them lets go; one without room fails
// its load as a picture that is too large does, and the load's errors say why. Memory the
// system cannot give ends the load the same way, saying so.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/image/decoded_image.h"
#include "plugins/image/image_plugin_descs.h"
#include "plugins/image/png_image_importer.h"
#include "plugins/image/texture_upload.h"
#include "runtime/chunk_reader.h"
#include "runtime/document_memory.h"
#include "runtime/player.h"
#include "tests/image/image_fixture.h"
#include "tests/image/plugin_fixture.h"

using plugin_fixture::Bytes;
using plugin_fixture::ChunkBuilder;

namespace {

// By hand: 512 x 256 texels and their mipmaps down to 1 x 1 are 131,072 + 32,768 + 8,192 +
// 2,048 + 512 + 128 + 32 + 8 + 2 + 1 = 174,763, four bytes each.
constexpr int64_t TEXTURE_512x256 = 699052;

// A PNG of one colour as the importer stores it, without its signature.
Bytes stored_png(int width, int height, int colour_type, const std::vector<uint8_t>& pixel) {
  const Bytes file = plugin_fixture::solid_png_file(width, height, colour_type, pixel);
  return Bytes(file.begin() + 8, file.end());
}

// The importer's chunks for a stored picture named `name`.
void picture_chunks(ChunkBuilder& b, const std::string& name, const Bytes& stored) {
  b.begin(0x1000, 1).text(name).end();
  b.begin(0x2000, 1).u8(1).end();
  b.begin(0x3000, 1).u32(static_cast<uint32_t>(stored.size())).bytes(stored).end();
}

// Loads the importer from a document of its chunks; the status, and the load's error texts
// appended to `errors`.
int load_picture(PngImageImporter& importer, const Bytes& stored, std::string& errors) {
  ChunkBuilder b;
  picture_chunks(b, "picture", stored);
  return plugin_fixture::load_object(b.object_document(), importer, &errors);
}

// Holds all of the document's memory but `left` bytes while it lives.
struct LeaveRoom {
  explicit LeaveRoom(int64_t left) { EXPECT_TRUE(hold.take(DocumentMemoryC::get_left() - left)); }
  DocumentMemoryC::HoldC hold;
};

TEST(PictureMemory, TextureBytesCountTheMipmaps) {
  EXPECT_EQ(TextureMemoryBytes(512, 256, 4), TEXTURE_512x256);
  EXPECT_EQ(TextureMemoryBytes(512, 256, 3), TEXTURE_512x256);
  EXPECT_EQ(TextureMemoryBytes(512, 256, 1), TEXTURE_512x256 / 4);
  // 1 + 1 + 1: 4 x 1, 2 x 1, 1 x 1.
  EXPECT_EQ(TextureMemoryBytes(4, 1, 4), 28);
  EXPECT_EQ(TextureMemoryBytes(512, 256, 6), 0);  // 16-bit samples make no image
  EXPECT_EQ(TextureMemoryBytes(0, 256, 4), 0);
}

TEST(PictureMemory, APictureWithoutRoomFailsItsLoadSayingWhy) {
  // 680 x 340 RGBA decodes to 924,800 bytes and becomes 512 x 256 (524,288), both held while
  // the one is scaled into the other (1,449,088); then the pixels and the texture stay
  // (1,223,340). 512 x 256 RGB needs no scaling: its 393,216 bytes and the texture stay
  // (1,092,268).
  const Bytes rgba = stored_png(680, 340, 6, {10, 20, 30, 40});
  const Bytes rgb = stored_png(512, 256, 2, {10, 20, 30});
  const struct {
    const char* what;
    const Bytes* stored;
    int64_t left;
    int64_t held;  // 0: refused
  } cases[] = {
      {"RGBA with room for both blocks", &rgba, 1449088, 524288 + TEXTURE_512x256},
      {"RGBA without room for the scaled block", &rgba, 1449087, 0},
      {"RGBA without room for the decoded block", &rgba, 924799, 0},
      {"RGB with room for the texture", &rgb, 393216 + TEXTURE_512x256, 393216 + TEXTURE_512x256},
      {"RGB without room for the texture", &rgb, 393216 + TEXTURE_512x256 - 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LeaveRoom room(c.left);
    const int64_t before = DocumentMemoryC::get_used();
    {
      PngImageImporter importer;
      std::string errors;
      const int status = load_picture(importer, *c.stored, errors);
      EXPECT_EQ(DocumentMemoryC::get_used() - before, c.held);
      if (c.held > 0) {
        EXPECT_EQ(status, IO_END);
        EXPECT_TRUE(importer.is_loaded());
        EXPECT_EQ(errors, "");
        continue;
      }
      EXPECT_EQ(status, IO_WRONG_FORMAT);
      EXPECT_FALSE(importer.is_loaded());
      EXPECT_EQ(importer.get_data(), nullptr);
      EXPECT_EQ(errors, "- Load File: picture: Picture does not fit in the document's memory.");
    }
    EXPECT_EQ(DocumentMemoryC::get_used(), before);
  }
}

TEST(PictureMemory, IsHeldUntilTheLastImporterSharingThePixelsLetsGo) {
  const int64_t before = DocumentMemoryC::get_used();
  const int64_t held = 393216 + TEXTURE_512x256;
  auto* importer = new PngImageImporter();
  std::string errors;
  ASSERT_EQ(load_picture(*importer, stored_png(512, 256, 2, {1, 2, 3}), errors),
            IO_END);
  EditableC* undo_copy = importer->clone_for_undo();
  ASSERT_NE(undo_copy, nullptr);
  EXPECT_EQ(DocumentMemoryC::get_used() - before, held);
  importer->release();
  EXPECT_EQ(DocumentMemoryC::get_used() - before, held);
  undo_copy->release();
  EXPECT_EQ(DocumentMemoryC::get_used(), before);
}

// A document of four 512 x 256 pictures with room for two and a half: the third ends the
// load with the status of a picture too large, and the load error names it.
TEST(PictureMemory, ADocumentOfMorePicturesThanFitFailsAtTheFirstThatDoesNot) {
  setenv("SORVANTE_UNATTENDED", "window", 1);
  const Bytes stored = stored_png(512, 256, 2, {200, 100, 50});
  const ClassIdC png_class(0x66600003, 0x10);
  ChunkBuilder b;
  for (int i = 1; i <= 4; ++i) {
    b.begin(0x1000, 0x10000).u32(png_class.get_id_a()).u32(png_class.get_id_b());
    b.text("VRK PNG Image");
    picture_chunks(b, "picture " + std::to_string(i), stored);
    b.end();
  }
  const Bytes document = b.document();
  const int64_t held = 393216 + TEXTURE_512x256;
  const LeaveRoom room(held * 5 / 2);
  const int64_t before = DocumentMemoryC::get_used();
  {
    PlayerC player;
    player.register_class(PngImageDesc());
    player.init(nullptr, false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(player.load_document_from_memory(document.data(), document.size()),
              IO_WRONG_FORMAT);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Load Error: Loading file failed.\n\nFollowing error occured:\n"
                        "- Load File: picture 3: Picture does not fit in the document's memory.\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("too large"), std::string::npos) << said;
    EXPECT_EQ(DocumentMemoryC::get_used() - before, 2 * held);
  }
  EXPECT_EQ(DocumentMemoryC::get_used(), before);
}

// The bytes the process may map from now on, `more` beyond what it has mapped.
rlim_t address_space_with(rlim_t more) {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + more;
}

// Loads 4,096 x 4,096 RGB, which fits in the document's memory (48 MB and its texture), with
// 16 MB left for the process to map; exits 0 when the load failed as a picture too large does
// and said the memory ran out.
[[noreturn]] void load_without_the_systems_memory() {
  // Gray of one bit a pixel, all white: quick to write, decoded as 8-bit RGB.
  image_fixture::PngPicture white;
  white.width = 4096;
  white.height = 4096;
  white.colour_type = 0;
  white.bit_depth = 1;
  white.rows.assign(size_t{4096 / 8} * 4096, 0xFF);
  const Bytes stored = image_fixture::stored_png(white);
  const rlimit limit{address_space_with(16 << 20), RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  PngImageImporter importer;
  std::string errors;
  const int status = load_picture(importer, stored, errors);
  std::fprintf(stderr, "status %d, errors \"%s\"\n", status, errors.c_str());
  const bool as_asked = status == IO_WRONG_FORMAT &&
                        errors == "- Load File: picture: Out of memory." &&
                        DocumentMemoryC::get_used() == 0;
  std::_Exit(as_asked ? 0 : 1);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Memory the system cannot give ends the load with the status of a picture too large, saying
// the memory ran out, never that the picture is too large.
TEST(PictureMemory, MemoryTheSystemCannotGiveEndsTheLoadSayingSo) {
  // The sanitizer's allocator ends the process itself where the system has no memory left.
  if (kAddressSanitizer) GTEST_SKIP() << "built with the address sanitizer";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(load_without_the_systems_memory(), testing::ExitedWithCode(0), "");
}

}  // namespace
