#pragma once

// One pixel of the back buffer read back before the swap, for drawing tests that compare what
// a frame showed.

#include <GL/gl.h>

#include <ostream>

namespace gl_test {

struct Pixel {
  int r, g, b;
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// The pixel at (x, y), y from the bottom, of the current context's back buffer.
inline Pixel read_back(int x, int y) {
  unsigned char rgb[3] = {0, 0, 0};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace gl_test
