#pragma once

namespace zel {

// Points, directions and scales. The operations are static and return new values unless they
// say "in place", so callers read like the formulas they implement.
class Vector3f {
 public:
  constexpr Vector3f() = default;
  constexpr Vector3f(float x, float y, float z) : X(x), Y(y), Z(z) {}

  bool operator==(const Vector3f&) const = default;

  static const Vector3f ZERO;

  static Vector3f Add(const Vector3f& a, const Vector3f& b);
  static Vector3f Subtract(const Vector3f& a, const Vector3f& b);
  static Vector3f Scale(const Vector3f& v, float s);
  // v * (1/s); dividing by 0 gives MAX in all three components instead of infinities.
  static Vector3f Divide(const Vector3f& v, float s);
  static void DivideInPlace(Vector3f& v, float s);
  static float Dot(const Vector3f& a, const Vector3f& b);
  static Vector3f Cross(const Vector3f& a, const Vector3f& b);
  static float Length(const Vector3f& v);
  static float SquaredLength(const Vector3f& v);

  // In place. A length at or below EPSILON zeroes the vector and returns 0.
  static float Normalize(Vector3f& v);
  // In place. A length at or below the tolerance leaves the vector as it is and returns 0.
  static float NormalizeWithTolerance(Vector3f& v, float tolerance);
  // a x b normalised; zero when a and b are parallel or either is zero.
  static Vector3f NormalizedCross(const Vector3f& a, const Vector3f& b);

  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
};

inline constexpr Vector3f Vector3f::ZERO{0.0f, 0.0f, 0.0f};

}  // namespace zel
