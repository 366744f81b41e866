#pragma once

// A projection of the current context in which one unit is one pixel of a width x height
// surface, the origin at its lower left, for drawing tests that draw and measure in pixels.

#include <GL/gl.h>

namespace gl_test {

inline void project_pixels(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

}  // namespace gl_test
