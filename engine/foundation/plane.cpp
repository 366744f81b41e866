/*
 * Builds a plane through three points from the normalized cross product of two edges.
 */
#include "engine/foundation/plane.h"

namespace zel {

Plane Plane::FromPoints(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2) {
  const Vector3f normal =
      Vector3f::NormalizedCross(Vector3f::Subtract(p1, p0), Vector3f::Subtract(p2, p0));
  return {normal, Vector3f::Dot(normal, p0)};
}

}  // namespace zel
