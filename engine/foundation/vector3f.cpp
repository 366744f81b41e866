/*
 * Static vector arithmetic on plain components; the division and normalising forms each guard zero
 * divisors in their own way.
 */
#include "engine/foundation/vector3f.h"

#include <cmath>

#include "engine/foundation/math_constants.h"

namespace zel {

Vector3f Vector3f::Add(const Vector3f& a, const Vector3f& b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}

Vector3f Vector3f::Subtract(const Vector3f& a, const Vector3f& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

Vector3f Vector3f::Scale(const Vector3f& v, float s) { return {s * v.X, s * v.Y, s * v.Z}; }

Vector3f Vector3f::Divide(const Vector3f& v, float s) {
  // Works on a copy, so the caller's vector is untouched.
  Vector3f result = v;
  DivideInPlace(result, s);
  return result;
}

// Only an exact zero divisor (also -0) is caught. Any other s becomes one reciprocal and three
// multiplies.
void Vector3f::DivideInPlace(Vector3f& v, float s) {
  if (s == 0.0f) {
    v = {MAX, MAX, MAX};
    return;
  }
  const float inverse = 1.0f / s;
  v.X *= inverse;
  v.Y *= inverse;
  v.Z *= inverse;
}

float Vector3f::Dot(const Vector3f& a, const Vector3f& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

Vector3f Vector3f::Cross(const Vector3f& a, const Vector3f& b) {
  // (1,0,0) x (0,1,0) gives (0,0,1).
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

float Vector3f::SquaredLength(const Vector3f& v) { return v.X * v.X + v.Y * v.Y + v.Z * v.Z; }

float Vector3f::Length(const Vector3f& v) { return std::sqrt(SquaredLength(v)); }

float Vector3f::Normalize(Vector3f& v) {
  const float length = Length(v);
  if (length > EPSILON) {
    const float inverse = 1.0f / length;
    v.X *= inverse;
    v.Y *= inverse;
    v.Z *= inverse;
    return length;
  }
  // The vector is too short to normalise, so v becomes the zero vector.
  v = ZERO;
  return 0.0f;
}

float Vector3f::NormalizeWithTolerance(Vector3f& v, float tolerance) {
  const float length = Length(v);
  // A negative tolerance must not let a zero vector through to 1/0.
  if (length > tolerance && length > 0.0f) {
    const float inverse = 1.0f / length;
    v.X *= inverse;
    v.Y *= inverse;
    v.Z *= inverse;
    return length;
  }
  // Unlike Normalize, v keeps its original components here.
  return 0.0f;
}

Vector3f Vector3f::NormalizedCross(const Vector3f& a, const Vector3f& b) {
  Vector3f result = Cross(a, b);
  // Parallel inputs give a zero cross product, which Normalize leaves at zero.
  Normalize(result);
  return result;
}

}  // namespace zel
