#pragma once

class Box2C;
class ViewportC;

// Blurs what is already drawn inside a layout rectangle of the current device: the pixels
// under the rectangle are copied into a texture and drawn back over themselves as an
// average of offset copies, one axis at a time. Pixels outside the rectangle (and outside
// the viewport's frame) are never written. Needs a current OpenGL context and leaves its
// state (attributes and matrices) as it found it; the viewport keeps the pixel projection
// it was last given, as after any effect.
class ScreenBlur {
 public:
  // Blur axes.
  static constexpr int HORIZONTAL = 1;
  static constexpr int VERTICAL = 2;

  // Blurs the box (layout coordinates) by radius pixels along the axes (HORIZONTAL,
  // VERTICAL or both or-ed). False when nothing was drawn: no radius, no axis, or a box
  // that covers no pixel.
  static bool apply(ViewportC* viewport, const Box2C& box, float radius, int axes);
};
