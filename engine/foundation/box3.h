#pragma once

#include "engine/foundation/vector3f.h"

namespace zel {

// An oriented box: centre, three mutually perpendicular unit axes and the non-negative
// half-lengths along them.
class Box3 {
 public:
  Vector3f Centre;
  Vector3f Axis[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  float Extent[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace zel
