#pragma once

#include <cstdint>
#include <vector>

#include "plugins/blur/pixel_blur.h"

class Box2C;
class ViewportC;

// Blurs what is already drawn inside a layout rectangle of the current device: the pixels
// under the rectangle are read back, averaged over offset copies of themselves one axis at a
// time (PixelBlur) and copied back in place. Drawing the copies back one blended pass each
// filled the rectangle ten times over for a large radius; in memory each copy costs a few
// vector instructions a row, and the result goes back in one copy. Pixels outside the
// rectangle (and outside the viewport's frame) are never written, and the alpha channel keeps
// what was drawn. Needs a current OpenGL context and leaves its state (attributes, matrices,
// bindings and pixel storage) as it found it; the viewport keeps the pixel projection it was
// last given, as after any effect. The pixel buffers are kept for the next frame.
class ScreenBlur {
 public:
  // Blur axes.
  static constexpr int HORIZONTAL = PixelBlur::HORIZONTAL;
  static constexpr int VERTICAL = PixelBlur::VERTICAL;

  // Blurs the box (layout coordinates) by radius pixels along the axes (HORIZONTAL,
  // VERTICAL or both or-ed). False when nothing was drawn: no radius, no axis, or a box
  // that covers no pixel.
  bool apply(ViewportC* viewport, const Box2C& box, float radius, int axes);

 private:
  PixelBlur m_blur;
  std::vector<uint8_t> m_pixels;
};
