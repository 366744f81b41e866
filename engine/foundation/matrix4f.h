#pragma once

#include "engine/foundation/vector3f.h"

namespace zel {

class Matrix3f;
class Quaternion;

// 4x4 matrix, row-major (m[r][c] is element 4r + c), acting on column vectors. An affine matrix
// keeps its translation in the last column and (0, 0, 0, 1) as bottom row. OpenGL's
// column-major arrays are the transposes of these matrices.
class Matrix4f {
 public:
  // The zero matrix.
  constexpr Matrix4f() = default;
  constexpr Matrix4f(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                     float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                     float m32, float m33)
      : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

  bool operator==(const Matrix4f&) const = default;

  static const Matrix4f ZERO;
  static const Matrix4f IDENTITY;

  float* Data() { return &m[0][0]; }
  const float* Data() const { return &m[0][0]; }

  // Rows (R row, 0) for the first three and (0, 0, 0, 1) last.
  static Matrix4f FromMatrix3(const Matrix3f& rotation);
  // diag(v.X, v.Y, v.Z, 1).
  static Matrix4f FromScale(const Vector3f& scale);
  static Matrix4f Multiply(const Matrix4f& a, const Matrix4f& b);
  static Matrix4f Transpose(const Matrix4f& matrix);
  // out = M * v for a 4-component column vector; `out` may be `v`.
  static void Transform4(const Matrix4f& matrix, const float v[4], float out[4]);
  // The point (x, y, z, 1) through M, divided by the resulting w. There is no test for w = 0:
  // callers pass affine matrices, where w is 1.
  static Vector3f TransformPoint(const Matrix4f& matrix, const Vector3f& point);
  // The upper 3x3 part times `direction`: a direction (w = 0) is turned and scaled, not moved.
  static Vector3f TransformDirection(const Matrix4f& matrix, const Vector3f& direction);
  // The most that the upper 3x3 part lengthens any vector (its largest singular value), so a
  // sphere of radius r goes inside one of radius r times this, whatever the signs of its scales.
  static float LargestStretch(const Matrix4f& matrix);
  // In place: M = M * R(inverse(q)) * S(s) * R(q), a scale by s along the axes rotated by q.
  static void ApplyRotatedScale(Matrix4f& matrix, const Quaternion& q, const Vector3f& scale);
  // Cofactor inverse; the zero matrix when |determinant| <= EPSILON.
  static Matrix4f Inverse(const Matrix4f& matrix);

  float m[4][4] = {};
};

inline constexpr Matrix4f Matrix4f::ZERO{};
inline constexpr Matrix4f Matrix4f::IDENTITY{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                             0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// The same product as Matrix4f::Multiply.
Matrix4f MultiplyMatrix4(const Matrix4f& a, const Matrix4f& b);
// The same as Matrix4f::Transpose; the two-argument form writes into `destination`, which may
// be `source`.
Matrix4f TransposeMatrix4(const Matrix4f& source);
void TransposeMatrix4(Matrix4f& destination, const Matrix4f& source);
// Cofactor inverse with no singularity test: a singular matrix gives non-finite values. The
// two-argument form writes into `destination`, which may be `source`.
Matrix4f InvertMatrix4(const Matrix4f& source);
void InvertMatrix4(const Matrix4f& source, Matrix4f& destination);

}  // namespace zel
