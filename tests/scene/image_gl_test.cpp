// Images bound through the host bridge under a real OpenGL context: a PNG importer of the
// document binds its own mipmapped texture (read back pixel by pixel), any other image
// importable is evaluated between saved matrices and bound clamped and linear.

#include "engine/scene/image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "engine/scene/texture.h"
#include "platform/x11/glx_context.h"
#include "platform/x11/x11_display.h"
#include "plugins/image/png_image_importer.h"
#include "runtime/chunk_reader.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/mem_chunk_reader.h"
#include "tests/platform/bound_texture_pixels.h"
#include "tests/platform/display_required.h"
#include "tests/platform/offscreen_context.h"
#include "tests/scene/host_image.h"

namespace {

using zel::Image;
using zel::Pointer;
using Bytes = std::vector<uint8_t>;

// A 2x2 RGB picture, top row red and green, bottom row blue and white, as the PNG importer
// stores it: the file without its 8-byte signature.
Bytes StoredCheckerPng() {
  const uint8_t rows[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 2;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rows, 0, nullptr));
  Bytes file(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, rows, 0, nullptr));
  file.resize(size);
  return Bytes(file.begin() + 8, file.end());
}

void AppendU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The importer's chunks as a document stores them: file name, loaded flag, stored file.
Bytes ImporterChunks(const std::string& name, const Bytes& stored) {
  Bytes out(DOCUMENT_MAGIC, DOCUMENT_MAGIC + DOCUMENT_MAGIC_LENGTH);
  AppendU32(out, 0x1000);
  AppendU32(out, 1);
  AppendU32(out, static_cast<uint32_t>(12 + 2 + name.size()));
  out.push_back(static_cast<uint8_t>(name.size()));
  out.push_back(0);
  out.insert(out.end(), name.begin(), name.end());
  AppendU32(out, 0x2000);
  AppendU32(out, 1);
  AppendU32(out, 13);
  out.push_back(1);
  AppendU32(out, 0x3000);
  AppendU32(out, 1);
  AppendU32(out, static_cast<uint32_t>(12 + 4 + stored.size()));
  AppendU32(out, static_cast<uint32_t>(stored.size()));
  out.insert(out.end(), stored.begin(), stored.end());
  return out;
}

class ImageGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    ASSERT_TRUE(context_.make(4, 4, 8)) << context_.failure();
  }
  void TearDown() override { platform::GlxContext::release_current(); }

  static int StackDepth(GLenum which) {
    GLint depth = 0;
    glGetIntegerv(which, &depth);
    return depth;
  }

  gl_test::OffscreenContext context_;
};

TEST_F(ImageGlTest, APngImporterOfTheDocumentBindsItsOwnTexture) {
  // The document's file list holds the PNG importer, loaded from its stored chunks.
  auto* importer = new PngImageImporter();
  Bytes document = ImporterChunks("checker.png", StoredCheckerPng());
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                               DOCUMENT_MAGIC_LENGTH),
            IO_OK);
  ASSERT_EQ(importer->load(&reader), IO_END);
  FileListC files;
  FileHandleC* handle = files.add_file(importer, 0);
  ASSERT_NE(handle, nullptr);

  zel_test::PushedHost host;
  host.imports.name = "checker.png";
  host.imports.handle = handle;
  // The scene's texture lists its image among the exposed parameters, as the scene effect's
  // parameter binding does; the image finds its file by name on the way.
  Pointer<zel::Texture> texture(new zel::Texture());
  texture->SetName("board");
  Pointer<Image> image(new Image());
  image->SetName("checker.png");
  image->SetID(501);
  texture->SetImage(image.Get());
  texture->BindHostParameters(&host.context);
  ASSERT_NE(host.params.FindParameter(501, 0), nullptr);
  EXPECT_EQ(image->GetWidth(), 2);
  EXPECT_EQ(image->GetHeight(), 2);
  image->SetFileHandle(nullptr);

  const int modelview = StackDepth(GL_MODELVIEW_STACK_DEPTH);
  const int projection = StackDepth(GL_PROJECTION_STACK_DEPTH);
  bool uploaded = false;
  bool importer_texture = false;
  ASSERT_EQ(image->Bind(uploaded, importer_texture), 0);
  EXPECT_TRUE(uploaded);
  EXPECT_TRUE(importer_texture);
  EXPECT_EQ(image->GetFileHandle(), handle);
  ASSERT_NE(importer->get_texture(), 0u);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), importer->get_texture());
  EXPECT_EQ(StackDepth(GL_MODELVIEW_STACK_DEPTH), modelview);
  EXPECT_EQ(StackDepth(GL_PROJECTION_STACK_DEPTH), projection);
  // Bottom row blue, white; top row red, green.
  const Bytes expected = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
  EXPECT_EQ(gl_test::draw_bound_texture_2x2(GL_RGB), expected);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The second bind finds the texture there.
  glBindTexture(GL_TEXTURE_2D, 0);
  ASSERT_EQ(image->Bind(uploaded, importer_texture), 0);
  EXPECT_FALSE(uploaded);
  EXPECT_TRUE(importer_texture);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), importer->get_texture());
}

TEST_F(ImageGlTest, AnImporterWithoutPixelsHasNothingToBind) {
  // The importer's chunks name a file but store none.
  auto* importer = new PngImageImporter();
  Bytes document(DOCUMENT_MAGIC, DOCUMENT_MAGIC + DOCUMENT_MAGIC_LENGTH);
  AppendU32(document, 0x2000);
  AppendU32(document, 1);
  AppendU32(document, 13);
  document.push_back(0);
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                               DOCUMENT_MAGIC_LENGTH),
            IO_OK);
  // Nothing stored does not decode; the importer stays without pixels.
  EXPECT_EQ(importer->load(&reader), IO_WRONG_FORMAT);
  FileListC files;
  FileHandleC* handle = files.add_file(importer, 0);
  zel_test::PushedHost host;
  Pointer<Image> image(new Image());
  image->SetID(503);
  image->SetFileHandle(handle);
  ASSERT_TRUE(image->CreateFileParameter(&host.context, host.params.FindOrAddNamedGroup("e")));
  bool uploaded = false;
  bool importer_texture = false;
  EXPECT_EQ(image->Bind(uploaded, importer_texture), 2);
  EXPECT_FALSE(uploaded);
  EXPECT_FALSE(importer_texture);
  EXPECT_EQ(importer->get_texture(), 0u);
}

TEST_F(ImageGlTest, AnotherImportableIsEvaluatedBetweenSavedMatrices) {
  zel_test::FakeImageImportable importable(ClassIdC(0, 12), 32, 32);
  importable.measure_stacks = true;
  FileHandleC handle;
  handle.set_importable(&importable);
  zel_test::PushedHost host;
  host.imports.name = "nested";
  host.imports.handle = &handle;
  Pointer<Image> image(new Image());
  image->SetName("nested");
  image->SetID(502);
  ASSERT_TRUE(image->CreateFileParameter(&host.context, host.params.FindOrAddNamedGroup("n")));
  image->SetFileHandle(nullptr);
  image->SetHostTime(300);

  const int modelview = StackDepth(GL_MODELVIEW_STACK_DEPTH);
  const int projection = StackDepth(GL_PROJECTION_STACK_DEPTH);
  bool uploaded = false;
  bool importer_texture = true;
  ASSERT_EQ(image->Bind(uploaded, importer_texture), 0);
  EXPECT_TRUE(uploaded);
  EXPECT_FALSE(importer_texture);
  EXPECT_EQ(importable.eval_times, std::vector<int>{300});
  EXPECT_EQ(importable.modelview_depths, std::vector<int>{modelview + 1});
  EXPECT_EQ(importable.projection_depths, std::vector<int>{projection + 1});
  EXPECT_EQ(StackDepth(GL_MODELVIEW_STACK_DEPTH), modelview);
  EXPECT_EQ(StackDepth(GL_PROJECTION_STACK_DEPTH), projection);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(importable.bind_flags, std::vector<int>{0x30});
  // A handle whose importable has class word 0 is not kept.
  EXPECT_EQ(image->GetFileHandle(), nullptr);
}

}  // namespace
