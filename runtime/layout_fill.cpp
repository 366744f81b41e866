/*
 * Turns 2D quads, segments, points and the current clear into pixel counts through the wrapped
 * screen fill, then charges those counts to the frame budget with a weight for each kind of
 * primitive. Each take_ method answers the verdict of FrameBudgetC::take_fill. The clear count
 * comes from the GL viewport, or from its overlap with the scissor box when scissoring is on.
 */
#include "runtime/layout_fill.h"

#include <GL/gl.h>

#include <algorithm>

#include "runtime/frame_budget.h"
#include "runtime/vector2.h"

namespace {

// The screen fill takes 3D points, so z is set to 0.
void to_point(const Vector2C& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = 0.0f;
}

// Scales a count down by one part in a million, so 1000000 pixels become 999999.
double rounded(double pixels) { return pixels * (1.0 - 1.0e-6); }

// The length of [from, to) inside [low, high).
double overlap(double from, double length, double low, double high) {
  // For example, a span from 10 of length 20 inside [0, 25) gives min(30, 25) - max(10, 0) = 15,
  // and a span wholly outside gives 0.
  return std::max(0.0, std::min(from + length, high) - std::max(from, low));
}

}  // namespace

LayoutFillC LayoutFillC::current() { return LayoutFillC(ScreenFillC::current()); }

double LayoutFillC::get_quad_pixels(const Vector2C corners[4]) const {
  float points[4][3];
  for (int i = 0; i < 4; ++i) to_point(corners[i], points[i]);
  return rounded(m_fill.get_polygon_pixels(points, 4));
}

double LayoutFillC::get_segment_pixels(const Vector2C& from, const Vector2C& to) const {
  float a[3];
  float b[3];
  to_point(from, a);
  to_point(to, b);
  return rounded(m_fill.get_segment_pixels(a, b));
}

double LayoutFillC::get_point_pixels(const Vector2C& at) const {
  float p[3];
  to_point(at, p);
  return rounded(m_fill.get_point_pixels(p));
}

bool LayoutFillC::take_quad(const Vector2C corners[4]) const {
  return FrameBudgetC::take_fill(get_quad_pixels(corners), FrameBudgetC::QUAD_WEIGHT);
}

bool LayoutFillC::take_segment(const Vector2C& from, const Vector2C& to) const {
  return FrameBudgetC::take_fill(get_segment_pixels(from, to), FrameBudgetC::LINE_WEIGHT);
}

bool LayoutFillC::take_point(const Vector2C& at) const {
  return FrameBudgetC::take_fill(get_point_pixels(at), FrameBudgetC::POINT_WEIGHT);
}

double LayoutFillC::get_clear_pixels() {
  // A clear ignores the viewport but not the scissor; the viewport stands for the surface,
  // which every device and buffer sets it to when it becomes current.
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (glIsEnabled(GL_SCISSOR_TEST) != GL_TRUE) {
    // With no scissor the whole viewport counts, so a 1920 by 1080 viewport gives 2073600.
    return static_cast<double>(viewport[2]) * static_cast<double>(viewport[3]);
  }
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  // For example, a box at (-10, 0) measuring 50 by 40 on a surface at (0, 0) measuring 100 by 100
  // gives 40 * 40 = 1600 pixels.
  return get_rectangle_pixels(box[0], box[1], box[2], box[3], viewport[0], viewport[1],
                              viewport[2], viewport[3]);
}

double LayoutFillC::get_rectangle_pixels(int32_t x, int32_t y, int32_t width, int32_t height,
                                         int32_t surface_x, int32_t surface_y,
                                         int32_t surface_width, int32_t surface_height) {
  return overlap(x, width, surface_x, static_cast<double>(surface_x) + surface_width) *
         overlap(y, height, surface_y, static_cast<double>(surface_y) + surface_height);
}

bool LayoutFillC::take_clear() {
  return FrameBudgetC::take_fill(get_clear_pixels(), FrameBudgetC::QUAD_WEIGHT);
}
