/*
 * Adapts the runtime's ScreenFillC to engine vectors. Corners are copied into float arrays, the
 * runtime measures the pixels they cover, and FrameBudgetC::fill_weight turns those pixels into a
 * weight with a floor for each kind of primitive. Every weight passes through FillWeight, so
 * quads, faces, segments and points differ only in the pixels measured and the least weight.
 */
#include "engine/effects/screen_fill.h"

#include <algorithm>

#include "runtime/frame_budget.h"

namespace zel {

namespace {

constexpr int32_t kMostCorners = 4;

}  // namespace

ScreenFill::ScreenFill(const float modelview[16], const float projection[16], int32_t width,
                       int32_t height)
    : ScreenFill(ScreenFillC(modelview, projection, width, height)) {}

ScreenFill::ScreenFill(const ScreenFillC& fill) : m_fill(fill) {
  // The widening happens once, at construction, so every segment this object weighs uses at least
  // LEAST_LINE_WIDTH. A width of 2 is measured as 6.
  m_fill.set_line_width(std::max(m_fill.get_line_width(), LEAST_LINE_WIDTH));
}

double ScreenFill::PolygonPixels(const Vector3f* corners, int32_t count) const {
  // Null, fewer than 3 or more than 4 corners measure 0 pixels, so the face gets only the least
  // weight for its kind.
  if (corners == nullptr || count < 3 || count > kMostCorners) return 0.0;
  float points[kMostCorners][3];
  for (int32_t i = 0; i < count; ++i) {
    points[i][0] = corners[i].X;
    points[i][1] = corners[i].Y;
    points[i][2] = corners[i].Z;
  }
  return m_fill.get_polygon_pixels(points, count);
}

int64_t ScreenFill::FillWeight(double pixels, int64_t least) {
  return FrameBudgetC::fill_weight(pixels, least);
}

int64_t ScreenFill::QuadWeight(const Vector3f corners[4]) const {
  return FillWeight(QuadPixels(corners), FrameBudgetC::QUAD_WEIGHT);
}

int64_t ScreenFill::FaceWeight(const Vector3f* corners, int32_t count) const {
  return FillWeight(PolygonPixels(corners, count), FrameBudgetC::FACE_WEIGHT);
}

int64_t ScreenFill::TriangleWeight(const Vector3f& a, const Vector3f& b,
                                   const Vector3f& c) const {
  const Vector3f corners[3] = {a, b, c};
  return FaceWeight(corners, 3);
}

int64_t ScreenFill::SegmentWeight(const Vector3f& from, const Vector3f& to) const {
  const float a[3] = {from.X, from.Y, from.Z};
  const float b[3] = {to.X, to.Y, to.Z};
  return FillWeight(m_fill.get_segment_pixels(a, b), FrameBudgetC::LINE_WEIGHT);
}

int64_t ScreenFill::PointWeight(const Vector3f& at) const {
  const float p[3] = {at.X, at.Y, at.Z};
  return FillWeight(m_fill.get_point_pixels(p), FrameBudgetC::POINT_WEIGHT);
}

}  // namespace zel
