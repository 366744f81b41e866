#pragma once

#include <cstdint>

#include "runtime/screen_fill.h"

class Vector2C;

// What the flat draws of the runtime and the image plug-ins fill on screen, and their weight
// from the frame's budget (FrameBudgetC): quads, lines and points given in the current
// projection's coordinates at depth 0 (layout coordinates, as the viewport and the GUI draw
// interface set them up), and clears. A quad is measured in the polygon modes in effect
// (ScreenFillC).
class LayoutFillC {
 public:
  // From OpenGL's current matrices, viewport, line width, point sizing and polygon modes.
  static LayoutFillC current();

  // The pixels of a quad of four corners in order: its area, its outline at the line width,
  // or its four corners at the point size, whichever the polygon modes of its two sides draw
  // the most of. Measures are a millionth short, over the noise (a ten millionth or so) of the
  // float matrices that would tip a quad of an exact size into the next weight.
  double get_quad_pixels(const Vector2C corners[4]) const;
  double get_segment_pixels(const Vector2C& from, const Vector2C& to) const;
  double get_point_pixels(const Vector2C& at) const;

  // Take the weight of one quad (at least FrameBudgetC::QUAD_WEIGHT), segment (LINE_WEIGHT)
  // or point (POINT_WEIGHT): true when it fits whole and may be drawn.
  bool take_quad(const Vector2C corners[4]) const;
  bool take_segment(const Vector2C& from, const Vector2C& to) const;
  bool take_point(const Vector2C& at) const;

  // The pixels glClear fills now: the viewport, or the part of it inside the scissor box
  // while the scissor test is on.
  static double get_clear_pixels();
  // The pixels of the rectangle (x, y, width, height) that lie on the surface of the given
  // size whose lower-left corner is (surface_x, surface_y).
  static double get_rectangle_pixels(int32_t x, int32_t y, int32_t width, int32_t height,
                                     int32_t surface_x, int32_t surface_y, int32_t surface_width,
                                     int32_t surface_height);
  // Takes the weight of a clear of those pixels (at least FrameBudgetC::QUAD_WEIGHT): true
  // when it fits and may be done.
  static bool take_clear();

 private:
  explicit LayoutFillC(const ScreenFillC& fill) : m_fill(fill) {}

  ScreenFillC m_fill;
};
