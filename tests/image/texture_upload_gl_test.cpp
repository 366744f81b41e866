/*
 * Checks UploadTexturePixels on a real GL context. Each test makes a small offscreen GLX context,
 * skips when there is no X server, and releases the current context afterwards. The tests read
 * back GL state and texels to check tight row packing, the unpack alignment left after upload,
 * mipmap and filter settings, which pixel sizes get an image, and the decode, rescale and upload
 * chain.
 */
#include "plugins/image/texture_upload.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "platform/x11/glx_context.h"
#include "platform/x11/x11_display.h"
#include "plugins/image/decoded_image.h"
#include "plugins/image/image_rescaler.h"
#include "plugins/image/png_decoder.h"
#include "tests/image/image_fixture.h"
#include "tests/platform/bound_texture_pixels.h"
#include "tests/platform/display_required.h"
#include "tests/platform/offscreen_context.h"

namespace {

// The given bytes must number width*height*bytes_per_pixel; e.g. a 2x2 image at 3 bytes needs 12.
DecodedImage image_of(int width, int height, int bytes_per_pixel, std::vector<uint8_t> bytes) {
  DecodedImage image;
  EXPECT_TRUE(image.allocate(width, height, bytes_per_pixel));
  EXPECT_EQ(bytes.size(), image.byte_size());
  std::memcpy(image.pixels.get(), bytes.data(), bytes.size());
  return image;
}

class TextureUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    ASSERT_TRUE(context_.make(4, 4, 8)) << context_.failure();
  }
  // Releasing here means the next test never starts with this context still current.
  void TearDown() override { platform::GlxContext::release_current(); }

  gl_test::OffscreenContext context_;
};

}  // namespace

// 2x2 RGB rows are 6 bytes: with the default unpack alignment of 4 the top row would be
// read from byte 8 and come out wrong.
TEST_F(TextureUploadTest, TightlyPackedRgbRowsDrawAsDecoded) {
  const DecodedImage image = image_of(2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});
  const GLuint texture = UploadTexturePixels(image);
  ASSERT_NE(texture, 0u);
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // The rows arrive intact, yet the alignment reads 4 afterwards, so the upload must use its own
  // setting and then put 4 back.
  EXPECT_EQ(alignment, 4);

  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &value);
  EXPECT_EQ(value, GL_TRUE);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_MODULATE);
  // The mipmap chain was generated down to 1x1.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &value);
  // Level 1 of a 2x2 texture is 1x1.
  EXPECT_EQ(value, 1);

  // The buffer's first row is the picture's bottom row and lands at window row 0.
  const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255,
                                         0, 0, 255, 255, 255, 255, 0, 255};
  // Read back as RGBA, an RGB texture gives alpha 255. Window row 0 is red and green, and row 1 is
  // blue and yellow.
  EXPECT_EQ(gl_test::draw_bound_texture_2x2(GL_RGBA), expected);
  glDeleteTextures(1, &texture);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureUploadTest, PixelSizesChooseTheFormat) {
  struct Case {
    int bytes_per_pixel;
    GLint expected_width;  // 0: the texture object has no image
    bool has_alpha;
    bool has_red;
  };
  // 1 byte gives an alpha-only texture, 3 gives RGB and 4 gives RGBA. 2, 6 and 8 bytes get no
  // image, but a nonzero texture name is still returned.
  const Case cases[] = {{1, 2, true, false}, {3, 2, false, true}, {4, 2, true, true},
                        {6, 0, false, false}, {8, 0, false, false}, {2, 0, false, false}};
  for (const Case& c : cases) {
    const DecodedImage image =
        image_of(2, 2, c.bytes_per_pixel, std::vector<uint8_t>(4 * c.bytes_per_pixel, 200));
    GLuint texture = UploadTexturePixels(image);
    EXPECT_NE(texture, 0u) << c.bytes_per_pixel;
    GLint width = -1, alpha = -1, red = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &red);
    EXPECT_EQ(width, c.expected_width) << c.bytes_per_pixel;
    EXPECT_EQ(alpha > 0, c.has_alpha) << c.bytes_per_pixel;
    EXPECT_EQ(red > 0, c.has_red) << c.bytes_per_pixel;
    glDeleteTextures(1, &texture);
  }
  // No case, including the ones left without an image, may leave a GL error behind.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Decode, rescale and upload as the importers chain them: a 3x3 gray PNG becomes a 4x4 RGB
// texture whose every texel is the rescaled gray.
TEST_F(TextureUploadTest, DecodedAndRescaledPictureUploads) {
  image_fixture::PngPicture picture;
  picture.width = 3;
  picture.height = 3;
  picture.colour_type = 0;
  // A white 3x3 gray picture rescales to 4x4 RGB. The test expects 253 in every byte, so it checks
  // the rescaler's output rather than the source value.
  picture.rows.assign(9, 255);
  const image_fixture::Bytes stored = image_fixture::stored_png(picture);
  PngDecoder decoder;
  DecodedImage image;
  ASSERT_TRUE(decoder.decode(stored.data(), stored.size(), image));
  ASSERT_TRUE(BringToPowerOfTwo(image));
  const GLuint texture = UploadTexturePixels(image);
  std::vector<uint8_t> texels(4 * 4 * 3, 0);
  // Tight packing makes the readback fill exactly 4*4*3 = 48 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels, std::vector<uint8_t>(48, 253));
  glDeleteTextures(1, &texture);
}
