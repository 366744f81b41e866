/*
 * Implements the Sphere operations and the ray test as value arithmetic with no shared state.
 */
#include "engine/foundation/bounding_sphere.h"

#include <cmath>

#include "engine/foundation/matrix3f.h"

namespace zel {

Sphere Sphere::FromPoints(const Vector3f* points, int count) {
  if (count <= 0 || points == nullptr) return Sphere();
  Vector3f minimum = points[0];
  Vector3f maximum = points[0];
  for (int i = 1; i < count; ++i) {
    const Vector3f& p = points[i];
    if (p.X < minimum.X) minimum.X = p.X;
    if (p.X > maximum.X) maximum.X = p.X;
    if (p.Y < minimum.Y) minimum.Y = p.Y;
    if (p.Y > maximum.Y) maximum.Y = p.Y;
    if (p.Z < minimum.Z) minimum.Z = p.Z;
    if (p.Z > maximum.Z) maximum.Z = p.Z;
  }
  Sphere sphere;
  sphere.Centre = {(minimum.X + maximum.X) / 2.0f, (minimum.Y + maximum.Y) / 2.0f,
                   (minimum.Z + maximum.Z) / 2.0f};
  // Squared distances are kept and the root is taken once. For the points (0,0,0), (2,0,0) and
  // (0,2,0) the centre is (1,1,0), each point is at squared distance 2, and the radius is about
  // 1.414.
  float largest = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float squared = Vector3f::SquaredLength(Vector3f::Subtract(points[i], sphere.Centre));
    if (squared > largest) largest = squared;
  }
  sphere.Radius = std::sqrt(largest);
  return sphere;
}

Sphere Sphere::Transform(const Sphere& sphere, const Matrix3f& rotation,
                         const Vector3f& translation, float scale) {
  const Vector3f rotated = Matrix3f::Transform(rotation, sphere.Centre);
  return {Vector3f::Add(Vector3f::Scale(rotated, scale), translation), scale * sphere.Radius};
}

void Sphere::Merge(const Sphere& a, Sphere& b) {
  const Vector3f d = Vector3f::Subtract(b.Centre, a.Centre);
  const float squared_distance = Vector3f::Dot(d, d);
  const float difference = a.Radius - b.Radius;
  const float squared_difference = difference * difference;
  // When the radius difference reaches the centre distance, one sphere lies inside the other.
  // Comparing squares avoids a root, and the sign of the difference picks which sphere holds the
  // other.
  if (squared_difference >= squared_distance) {
    if (difference >= 0.0f) b = a;  // a holds b; otherwise b already holds a
    return;
  }
  const float distance = std::sqrt(squared_distance);
  if (distance > 1e-6f) {
    // For a at the origin and b at (4,0,0), both of radius 1, the difference is 0 and the
    // coefficient is 0.5. The centre becomes (2,0,0) and the radius (4+1+1)/2 = 3.
    const float coefficient = (distance - difference) / (2.0f * distance);
    b.Centre = Vector3f::Add(a.Centre, Vector3f::Scale(d, coefficient));
  }
  b.Radius = (distance + a.Radius + b.Radius) / 2.0f;
}

bool TestRaySphere(const Sphere& sphere, const Vector3f& direction, const Vector3f& origin) {
  const Vector3f w = Vector3f::Subtract(origin, sphere.Centre);
  const float c = Vector3f::Dot(w, w) - sphere.Radius * sphere.Radius;
  if (c <= 0.0f) return true;
  const float b = Vector3f::Dot(w, direction);
  // w points from the centre to the origin, so b < 0 means the centre lies ahead along the ray.
  // With a unit direction, b*b >= c means the quadratic's discriminant is not negative.
  return b < 0.0f && b * b >= c;
}

}  // namespace zel
