#pragma once

// Pixels of the back buffer read back before the swap, for drawing tests that compare what a
// frame showed.

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace gl_test {

struct Pixel {
  int r, g, b;
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// The bytes of the width x height pixels from (x, y), y from the bottom, of the current
// context's back buffer once the drawing so far has finished: `format` GL_RGB or GL_RGBA,
// bottom row first, tightly packed.
inline std::vector<uint8_t> read_back_bytes(int x, int y, int width, int height, GLenum format) {
  glFinish();
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) *
                             (format == GL_RGBA ? 4 : 3));
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, format, GL_UNSIGNED_BYTE, bytes.data());
  return bytes;
}

// The pixel at (x, y), y from the bottom, of the current context's back buffer.
inline Pixel read_back(int x, int y) {
  const std::vector<uint8_t> rgb = read_back_bytes(x, y, 1, 1, GL_RGB);
  return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace gl_test
