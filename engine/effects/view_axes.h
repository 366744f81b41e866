#pragma once

#include "engine/foundation/vector3f.h"

namespace zel {

// The camera's right, up and facing axes in the coordinates of the current modelview matrix,
// so that quads built on them face the viewer.
struct ViewAxes {
  Vector3f Right;
  Vector3f Up;
  // Right x Up, not normalised.
  Vector3f Facing;

  // From a column-major modelview matrix.
  static ViewAxes FromModelview(const float m[16]);
  // From OpenGL's current modelview matrix.
  static ViewAxes Current();

  // Turns `v` by `degrees` about `axis` through the rotation matrix of the quaternion
  // (cos half, axis sin half); the axis is used as given.
  static Vector3f Roll(const Vector3f& v, const Vector3f& axis, float degrees);
};

}  // namespace zel
