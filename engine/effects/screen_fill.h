#pragma once

#include <cstdint>

#include "engine/foundation/vector3f.h"
#include "runtime/screen_fill.h"

namespace zel {

// The runtime's screen measure (ScreenFillC) for the engine's vectors, and what a primitive
// weighs of the frame's primitives by it: one for every FrameBudgetC::FILL_PIXELS it covers,
// or its least weight when that is more.
class ScreenFill {
 public:
  // A line segment is weighed as if it were at least this wide: under a software rasteriser a
  // thin line costs by its length, about as much as a polygon a few pixels wide. Measured on
  // two busy cores, frames of lines of any direction weighed by their pixels alone took up to
  // 2.8 s at width 1 and 0.7 s at width 8; weighed as 6 pixels wide, 0.4 s at width 1 and
  // 0.6 s at width 2.
  static constexpr float LEAST_LINE_WIDTH = 6.0f;

  // From column-major modelview and projection matrices and the viewport's size in pixels.
  ScreenFill(const float modelview[16], const float projection[16], int32_t width,
             int32_t height);
  explicit ScreenFill(const ScreenFillC& fill);
  // From OpenGL's current matrices, viewport, line width and point sizing.
  static ScreenFill Current() { return ScreenFill(ScreenFillC::current()); }

  double PolygonPixels(const Vector3f* corners, int32_t count) const;
  double QuadPixels(const Vector3f corners[4]) const { return PolygonPixels(corners, 4); }
  double ViewportPixels() const { return m_fill.get_viewport_pixels(); }
  // A quad, at least FrameBudgetC::QUAD_WEIGHT.
  int64_t QuadWeight(const Vector3f corners[4]) const;
  // A face of 3 or 4 corners, at least FrameBudgetC::FACE_WEIGHT.
  int64_t FaceWeight(const Vector3f* corners, int32_t count) const;
  int64_t TriangleWeight(const Vector3f& a, const Vector3f& b, const Vector3f& c) const;
  // A line segment at the line width (at least LEAST_LINE_WIDTH), at least
  // FrameBudgetC::LINE_WEIGHT.
  int64_t SegmentWeight(const Vector3f& from, const Vector3f& to) const;
  // A point at the point sizing, at least FrameBudgetC::POINT_WEIGHT.
  int64_t PointWeight(const Vector3f& at) const;
  // What `pixels` of fill weigh, never less than `least`.
  static int64_t FillWeight(double pixels, int64_t least);

 private:
  ScreenFillC m_fill;
};

}  // namespace zel
