#pragma once

// The bound texture drawn texel for pixel and read back, for tests of what a texture holds.

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "tests/platform/back_buffer_pixel.h"

namespace gl_test {

// Draws the bound 2D texture of a 2 x 2 picture over a 2 x 2 viewport of the current context
// (identity matrices, nearest texels replacing the colour) and reads the four pixels back in
// `format`, GL_RGB or GL_RGBA, bottom row first. Sets the texture's filters to nearest.
inline std::vector<uint8_t> draw_bound_texture_2x2(GLenum format) {
  glViewport(0, 0, 2, 2);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0); glVertex2f(-1, -1);
  glTexCoord2f(1, 0); glVertex2f(1, -1);
  glTexCoord2f(1, 1); glVertex2f(1, 1);
  glTexCoord2f(0, 1); glVertex2f(-1, 1);
  glEnd();
  return read_back_bytes(0, 0, 2, 2, format);
}

}  // namespace gl_test
