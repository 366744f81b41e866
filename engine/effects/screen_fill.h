#pragma once

#include <cstdint>

#include "engine/foundation/vector3f.h"

namespace zel {

// Where the view puts a quad or a triangle on the screen, so that it is weighed by the pixels it
// fills: under a software rasteriser a quad that covers the window costs as much as tens of
// thousands of small ones.
class ScreenFill {
 public:
  // From column-major modelview and projection matrices and the viewport's size in pixels.
  ScreenFill(const float modelview[16], const float projection[16], int32_t width,
             int32_t height);
  // From OpenGL's current matrices and viewport.
  static ScreenFill Current();

  // The pixels a convex polygon of 3 or 4 corners, in order in the modelview's coordinates,
  // covers: its area on screen of what lies inside the view volume (0 for one wholly outside
  // it, the whole viewport for a corner that is not finite).
  double PolygonPixels(const Vector3f* corners, int32_t count) const;
  double QuadPixels(const Vector3f corners[4]) const { return PolygonPixels(corners, 4); }
  double ViewportPixels() const { return m_width * m_height; }
  // What the quad weighs in the frame's effect primitives: EffectBudget::QUAD_WEIGHT, or one
  // for every EffectBudget::FILL_PIXELS it covers when that is more.
  int64_t QuadWeight(const Vector3f corners[4]) const;
  // The same for a triangle, at least EffectBudget::FACE_WEIGHT.
  int64_t TriangleWeight(const Vector3f& a, const Vector3f& b, const Vector3f& c) const;
  // What `pixels` of fill weigh, never less than `least`.
  static int64_t FillWeight(double pixels, int64_t least);

 private:
  // Projection times modelview, column-major.
  double m_clip[16];
  double m_width;
  double m_height;
};

}  // namespace zel
