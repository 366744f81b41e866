/*
 * Turns decoded 8-bit pixels into one mipmapped OpenGL texture and estimates the memory such a
 * texture takes. The upload needs a current context; the estimate needs none and counts every mip
 * level down to 1x1.
 */
#include "plugins/image/texture_upload.h"

#include <GL/gl.h>

#include <algorithm>

#include "plugins/image/decoded_image.h"

unsigned int UploadTexturePixels(const DecodedImage& image) {
  return UploadTexturePixels(image.width, image.height, image.bytes_per_pixel, image.pixels.get());
}

unsigned int UploadTexturePixels(int width, int height, int bytes_per_pixel,
                                 const uint8_t* pixels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Mipmap generation is switched on before glTexImage2D, so the upload itself fills the lower
  // levels that the mipmap min filter samples.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);

  GLenum format;
  switch (bytes_per_pixel) {
    case 1: format = GL_ALPHA; break;
    case 3: format = GL_RGB; break;
    case 4: format = GL_RGBA; break;
    // An unknown pixel size still returns the generated and bound name, with no image given to it.
    // A null or empty picture below does the same.
    default: return texture;
  }
  if (pixels == nullptr || width <= 0 || height <= 0) return texture;
  // Rows are tightly packed; the default alignment of 4 would skew RGB rows of odd width.
  GLint previous_alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous_alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
               pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, previous_alignment);
  return texture;
}

// RGB is counted at 4 bytes like RGBA. For 4x2 RGB the levels give 4*2*4=32, then 2*1*4=8, then
// 1*1*4=4, so 44 in all. An unknown pixel size or an empty side gives 0.
int64_t TextureMemoryBytes(int width, int height, int bytes_per_pixel) {
  const int64_t texel = bytes_per_pixel == 1                        ? 1
                        : bytes_per_pixel == 3 || bytes_per_pixel == 4 ? 4
                                                                       : 0;
  if (texel == 0 || width <= 0 || height <= 0) return 0;
  int64_t bytes = 0;
  int64_t w = width;
  int64_t h = height;
  for (;;) {
    bytes += w * h * texel;
    if (w == 1 && h == 1) return bytes;
    w = std::max<int64_t>(w / 2, 1);
    h = std::max<int64_t>(h / 2, 1);
  }
}
