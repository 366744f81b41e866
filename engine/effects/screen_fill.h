#pragma once

#include <cstdint>

#include "engine/foundation/vector3f.h"

namespace zel {

// Where the view puts a quad on the screen, so that a blended quad is weighed by the pixels it
// fills: under a software rasteriser a quad that covers the window costs as much as tens of
// thousands of small ones.
class ScreenFill {
 public:
  // From column-major modelview and projection matrices and the viewport's size in pixels.
  ScreenFill(const float modelview[16], const float projection[16], int32_t width,
             int32_t height);
  // From OpenGL's current matrices and viewport.
  static ScreenFill Current();

  // The pixels a convex quad, corners in order in the modelview's coordinates, covers: its
  // area on screen of what lies inside the view volume (0 for a quad wholly outside it).
  double QuadPixels(const Vector3f corners[4]) const;
  // What the quad weighs in the frame's effect primitives: EffectBudget::QUAD_WEIGHT, or one
  // for every EffectBudget::FILL_PIXELS it covers when that is more.
  int64_t QuadWeight(const Vector3f corners[4]) const;

 private:
  // Projection times modelview, column-major.
  double m_clip[16];
  double m_width;
  double m_height;
};

}  // namespace zel
