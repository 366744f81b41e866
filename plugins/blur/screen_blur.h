#pragma once

#include <cstdint>
#include <vector>

#include "plugins/blur/pixel_blur.h"

class Box2C;
class FrameBudgetInterfaceC;
class ViewportC;

// Blurs what is already drawn inside a layout rectangle of the current device: the pixels
// under the rectangle are read back, averaged over offset copies of themselves one axis at a
// time (PixelBlur) and copied back in place. Drawing the copies back one blended pass each
// filled the rectangle ten times over for a large radius; in memory each copy costs a few
// vector instructions a row, and the result goes back in one copy. Pixels outside the
// rectangle (and outside the viewport's frame) are never written, and the alpha channel keeps
// what was drawn. Needs a current OpenGL context and leaves its state (attributes, matrices,
// bindings and pixel storage) as it found it; the viewport keeps the pixel projection it was
// last given, as after any effect. The pixel buffers are kept for the next frame. A blur
// passes over its rectangle's pixels four times (the read, one pass an axis, the write; three
// with one axis) and weighs each pass as a fill of as many pixels from the player's frame
// budget: a blur of the whole view took about as long as two view-filling textured quads.
class ScreenBlur {
 public:
  // Blur axes.
  static constexpr int HORIZONTAL = PixelBlur::HORIZONTAL;
  static constexpr int VERTICAL = PixelBlur::VERTICAL;

  // Blurs the box (layout coordinates) by radius pixels along the axes (HORIZONTAL,
  // VERTICAL or both or-ed), its weight taken from the budget when there is one. False when
  // nothing was drawn: no radius, no axis, a box that covers no pixel, or no room in the
  // frame.
  bool apply(ViewportC* viewport, const Box2C& box, float radius, int axes,
             FrameBudgetInterfaceC* budget);

 private:
  PixelBlur m_blur;
  std::vector<uint8_t> m_pixels;
};
