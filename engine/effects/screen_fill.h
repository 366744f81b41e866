#pragma once

#include "engine/foundation/matrix4f.h"
#include "engine/foundation/vector3f.h"

namespace zel {

// How many pixels a primitive covers on screen under the matrices and the viewport OpenGL holds
// now: what a software rasteriser spends on it grows with that, however few its vertices.
class ScreenFill {
 public:
  // Reads the modelview and projection matrices and the viewport.
  static ScreenFill Current();

  // The pixels of the triangle at most, never more than the viewport: its corners projected,
  // the area kept within their bounding box clipped to the viewport. A triangle reaching
  // behind the eye counts as the whole viewport.
  double TrianglePixels(const Vector3f& a, const Vector3f& b, const Vector3f& c) const;
  double ViewportPixels() const { return m_width * m_height; }

 private:
  // Model coordinates to clip coordinates.
  Matrix4f m_to_clip;
  double m_width = 0.0;
  double m_height = 0.0;
};

}  // namespace zel
