#pragma once

// Component-wise arithmetic on the three attribute types the patches subdivide (positions,
// colours, texture coordinates), and the midpoint rules of the subdivision. Every rule is one
// single-precision operation per component in the order written, so a midpoint shared by two
// blocks gets the same value from both.

#include <cstddef>
#include <vector>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"

namespace zel::bezier {

template <class T>
constexpr int kWidth = 3;
template <>
inline constexpr int kWidth<Vector2f> = 2;

inline float* Floats(Vector3f& v) { return &v.X; }
inline float* Floats(ColorRGB& v) { return &v.R; }
inline float* Floats(Vector2f& v) { return &v.X; }
inline const float* Floats(const Vector3f& v) { return &v.X; }
inline const float* Floats(const ColorRGB& v) { return &v.R; }
inline const float* Floats(const Vector2f& v) { return &v.X; }

template <class T>
T Add(const T& a, const T& b) {
  T r;
  for (int i = 0; i < kWidth<T>; ++i) Floats(r)[i] = Floats(a)[i] + Floats(b)[i];
  return r;
}

template <class T>
T Sub(const T& a, const T& b) {
  T r;
  for (int i = 0; i < kWidth<T>; ++i) Floats(r)[i] = Floats(a)[i] - Floats(b)[i];
  return r;
}

template <class T>
T Mul(const T& a, float s) {
  T r;
  for (int i = 0; i < kWidth<T>; ++i) Floats(r)[i] = Floats(a)[i] * s;
  return r;
}

// Midpoint of a quantity linear along the edge.
template <class T>
T Lin(const T& a, const T& b) {
  return Mul(Add(a, b), 0.5f);
}

// Midpoint of a quadratic with the constant second derivative g along the edge; s is the step
// factor of the block (a quarter of the squared parameter width).
template <class T>
T Quad(const T& a, const T& b, const T& g, float s) {
  return Mul(Sub(Add(a, b), Mul(g, s)), 0.5f);
}

// Midpoint of a cubic with the second derivatives ga and gb at the two ends.
template <class T>
T Cub(const T& a, const T& b, const T& ga, const T& gb, float s) {
  return Mul(Sub(Add(a, b), Mul(Mul(Add(ga, gb), 0.5f), s)), 0.5f);
}

// ((a - (b + b)) + c) * k: a scaled second difference of three control values.
template <class T>
T SecondDifference(const T& a, const T& b, const T& c, float k) {
  return Mul(Add(Sub(a, Add(b, b)), c), k);
}

// (b - a) * k: a scaled first difference.
template <class T>
T Difference(const T& a, const T& b, float k) {
  return Mul(Sub(b, a), k);
}

// ((((b - c) * 3) + d) - a) * k: a scaled third difference of four control values along a
// curve a, b, c, d (written as the cubic patches form it).
inline Vector3f ThirdDifference(const Vector3f& a, const Vector3f& b, const Vector3f& c,
                                const Vector3f& d, float k) {
  return Mul(Sub(Add(Mul(Sub(b, c), 3.0f), d), a), k);
}

// (((a + b) - c) - d) + ((e - f) + (e - f)), then times k.
inline Vector3f MixedDifference(const Vector3f& a, const Vector3f& b, const Vector3f& c,
                                const Vector3f& d, const Vector3f& e, const Vector3f& f,
                                float k) {
  const Vector3f ef = Sub(e, f);
  return Mul(Add(Sub(Sub(Add(a, b), c), d), Add(ef, ef)), k);
}

// normals[i] = U[i] x V[i] normalised, or zero where the tangents give no direction.
inline void WriteNormals(const std::vector<Vector3f>& u, const std::vector<Vector3f>& v,
                         Vector3f* normals) {
  for (size_t i = 0; i < u.size(); ++i) {
    Vector3f n = Vector3f::Cross(u[i], v[i]);
    Vector3f::Normalize(n);
    normals[i] = n;
  }
}

}  // namespace zel::bezier
