#pragma once

#include "engine/foundation/vector3f.h"

namespace zel {

// The points p with Normal . p = Constant; Normal is a unit vector (zero for a degenerate plane).
class Plane {
 public:
  constexpr Plane() = default;
  constexpr Plane(const Vector3f& normal, float constant) : Normal(normal), Constant(constant) {}

  bool operator==(const Plane&) const = default;

  // Normal = NormalizedCross(p1 - p0, p2 - p0), Constant = Normal . p0. Collinear points give the
  // zero normal and constant 0.
  static Plane FromPoints(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2);

  Vector3f Normal;
  float Constant = 0.0f;
};

}  // namespace zel
