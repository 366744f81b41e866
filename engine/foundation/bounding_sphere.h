#pragma once

#include "engine/foundation/vector3f.h"

namespace zel {

class Matrix3f;

// The bounding volume of every node and geometry: a plain value, copied freely.
class Sphere {
 public:
  constexpr Sphere() = default;
  constexpr Sphere(const Vector3f& centre, float radius) : Centre(centre), Radius(radius) {}

  bool operator==(const Sphere&) const = default;

  // The sphere around the axis-aligned box of the points: it holds every point but is not the
  // smallest one. No points (count <= 0) give the zero sphere at the origin.
  static Sphere FromPoints(const Vector3f* points, int count);
  // Centre s * (R * c) + t, radius s * r.
  static Sphere Transform(const Sphere& sphere, const Matrix3f& rotation,
                          const Vector3f& translation, float scale);
  // Replaces `b` by a sphere that holds both.
  static void Merge(const Sphere& a, Sphere& b);

  Vector3f Centre;
  float Radius = 0.0f;
};

// True when the ray from `origin` along the unit `direction` meets the sphere (an origin inside
// the sphere always does).
bool TestRaySphere(const Sphere& sphere, const Vector3f& direction, const Vector3f& origin);

}  // namespace zel
