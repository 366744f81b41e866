/*
 * Implements the 3x3 matrix operations on the row-major layout: products with vectors and
 * matrices, a rotation from an axis and an angle, and the breakdown of a matrix into Z-Y-X Euler
 * angles.
 */
#include "engine/foundation/matrix3f.h"

#include <cmath>

#include "engine/foundation/math_constants.h"

namespace zel {

Vector3f Matrix3f::Transform(const Matrix3f& matrix, const Vector3f& v) {
  const auto& m = matrix.m;
  return {m[0][0] * v.X + m[0][1] * v.Y + m[0][2] * v.Z,
          m[1][0] * v.X + m[1][1] * v.Y + m[1][2] * v.Z,
          m[2][0] * v.X + m[2][1] * v.Y + m[2][2] * v.Z};
}

Vector3f Matrix3f::TransposeTransform(const Matrix3f& matrix, const Vector3f& v) {
  const auto& m = matrix.m;
  return {m[0][0] * v.X + m[1][0] * v.Y + m[2][0] * v.Z,
          m[0][1] * v.X + m[1][1] * v.Y + m[2][1] * v.Z,
          m[0][2] * v.X + m[1][2] * v.Y + m[2][2] * v.Z};
}

Matrix3f Matrix3f::Multiply(const Matrix3f& a, const Matrix3f& b) {
  Matrix3f out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Row r of A is dotted with column c of B, so for column vectors B acts first.
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
    }
  }
  return out;
}

Matrix3f Matrix3f::FromAxisAngle(const Vector3f& axis, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float one_minus_c = 1.0f - c;
  const float x = axis.X;
  const float y = axis.Y;
  const float z = axis.Z;
  const float xy = one_minus_c * (x * y);
  const float xz = one_minus_c * (x * z);
  const float yz = one_minus_c * (y * z);
  // This is c*I + (1 - c)*a*a^T + s*[a]x. Example: axis Z and angle pi/2 give c = 0, s = 1 and
  // rows (0, -1, 0), (1, 0, 0), (0, 0, 1), which turns X into Y.
  return {c + one_minus_c * (x * x), xy - s * z,                xz + s * y,
          xy + s * z,                c + one_minus_c * (y * y), yz - s * x,
          xz - s * y,                yz + s * x,                c + one_minus_c * (z * z)};
}

bool Matrix3f::ToEulerZYX(const Matrix3f& matrix, float& z, float& y, float& x) {
  const auto& m = matrix.m;
  // m20 is -sin(y). Values at or past +-1, including those from rounding, go to the pole branches,
  // so asin never sees an argument out of range.
  if (m[2][0] < 1.0f) {
    if (m[2][0] > -1.0f) {
      z = std::atan2(m[1][0], m[0][0]);
      y = std::asin(-m[2][0]);
      x = std::atan2(m[2][1], m[2][2]);
      return true;
    }
    // m20 <= -1 means y = +pi/2. z takes the whole remaining turn, with x fixed at 0.
    z = -std::atan2(m[0][1], m[0][2]);
    y = HalfPi();
    x = 0.0f;
    return false;
  }
  // m20 >= 1 means y = -pi/2, with the same split as above.
  z = std::atan2(-m[0][1], -m[0][2]);
  y = -HalfPi();
  x = 0.0f;
  return false;
}

}  // namespace zel
