#pragma once

#include "engine/foundation/vector3f.h"

namespace zel {

// 3x3 matrix, row-major (m[r][c] is element 3r + c), acting on column vectors.
class Matrix3f {
 public:
  // The zero matrix.
  constexpr Matrix3f() = default;
  constexpr Matrix3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                     float m21, float m22)
      : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

  bool operator==(const Matrix3f&) const = default;

  static const Matrix3f IDENTITY;

  float* Data() { return &m[0][0]; }
  const float* Data() const { return &m[0][0]; }

  // M * v: each row dotted with v.
  static Vector3f Transform(const Matrix3f& matrix, const Vector3f& v);
  // transpose(M) * v.
  static Vector3f TransposeTransform(const Matrix3f& matrix, const Vector3f& v);
  static Matrix3f Multiply(const Matrix3f& a, const Matrix3f& b);
  // Right-handed rotation by `angle` radians about the unit `axis`.
  static Matrix3f FromAxisAngle(const Vector3f& axis, float angle);
  // Angles with M = Rz(z) * Ry(y) * Rx(x). Returns false at the poles (m20 = +-1), where only
  // the sum or difference of z and x is determined; x is then 0.
  static bool ToEulerZYX(const Matrix3f& matrix, float& z, float& y, float& x);

  float m[3][3] = {};
};

inline constexpr Matrix3f Matrix3f::IDENTITY{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace zel
