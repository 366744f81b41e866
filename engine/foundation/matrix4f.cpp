/*
 * Implements 4x4 matrix operations on the row-major layout: building from a 3x3 matrix or a scale,
 * products, transposition, transforming points and directions, the largest stretch of the linear
 * part, and inversion through the adjugate. The free functions at the end wrap the static members
 * for callers such as the host context's shader table. InvertMatrix4 skips the near-singular test
 * that Matrix4f::Inverse makes.
 */
#include "engine/foundation/matrix4f.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/math_constants.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/quaternion.h"

namespace zel {

namespace {

// Adjugate (transposed cofactors) and determinant, from the 2x2 minors of the top and bottom
// row pairs.
Matrix4f Adjugate(const Matrix4f& matrix, float& determinant) {
  // The flat index is 4r + c. a0..a5 are the 2x2 minors of rows 0 and 1 over the column pairs 01,
  // 02, 03, 12, 13 and 23; b0..b5 are the same for rows 2 and 3.
  const float* m = matrix.Data();
  const float a0 = m[0] * m[5] - m[1] * m[4];
  const float a1 = m[0] * m[6] - m[2] * m[4];
  const float a2 = m[0] * m[7] - m[3] * m[4];
  const float a3 = m[1] * m[6] - m[2] * m[5];
  const float a4 = m[1] * m[7] - m[3] * m[5];
  const float a5 = m[2] * m[7] - m[3] * m[6];
  const float b0 = m[8] * m[13] - m[9] * m[12];
  const float b1 = m[8] * m[14] - m[10] * m[12];
  const float b2 = m[8] * m[15] - m[11] * m[12];
  const float b3 = m[9] * m[14] - m[10] * m[13];
  const float b4 = m[9] * m[15] - m[11] * m[13];
  const float b5 = m[10] * m[15] - m[11] * m[14];
  // Laplace expansion by the two row pairs: each minor of the top pair is multiplied by the
  // complementary minor of the bottom pair, with its sign.
  determinant = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;

  // Each entry is a signed 3x3 cofactor written in transposed position, so adj * M = determinant *
  // I.
  Matrix4f adj;
  float* o = adj.Data();
  o[0] = +m[5] * b5 - m[6] * b4 + m[7] * b3;
  o[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
  o[8] = +m[4] * b4 - m[5] * b2 + m[7] * b0;
  o[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
  o[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
  o[5] = +m[0] * b5 - m[2] * b2 + m[3] * b1;
  o[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
  o[13] = +m[0] * b3 - m[1] * b1 + m[2] * b0;
  o[2] = +m[13] * a5 - m[14] * a4 + m[15] * a3;
  o[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
  o[10] = +m[12] * a4 - m[13] * a2 + m[15] * a0;
  o[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
  o[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
  o[7] = +m[8] * a5 - m[10] * a2 + m[11] * a1;
  o[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
  o[15] = +m[8] * a3 - m[9] * a1 + m[10] * a0;
  return adj;
}

// Takes a copy and scales all sixteen entries.
Matrix4f ScaleAll(Matrix4f matrix, float factor) {
  for (float& value : matrix.m[0]) value *= factor;
  for (float& value : matrix.m[1]) value *= factor;
  for (float& value : matrix.m[2]) value *= factor;
  for (float& value : matrix.m[3]) value *= factor;
  return matrix;
}

}  // namespace

Matrix4f Matrix4f::FromMatrix3(const Matrix3f& r) {
  const auto& m = r.m;
  return {m[0][0], m[0][1], m[0][2], 0.0f, m[1][0], m[1][1], m[1][2], 0.0f,
          m[2][0], m[2][1], m[2][2], 0.0f, 0.0f,    0.0f,    0.0f,    1.0f};
}

Matrix4f Matrix4f::FromScale(const Vector3f& v) {
  return {v.X,  0.0f, 0.0f, 0.0f, 0.0f, v.Y,  0.0f, 0.0f,
          0.0f, 0.0f, v.Z,  0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

Matrix4f Matrix4f::Multiply(const Matrix4f& a, const Matrix4f& b) {
  Matrix4f out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                    a.m[r][3] * b.m[3][c];
    }
  }
  return out;
}

Matrix4f Matrix4f::Transpose(const Matrix4f& matrix) {
  Matrix4f out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out.m[r][c] = matrix.m[c][r];
  }
  return out;
}

// Results go to a temporary first, so out may be the same array as v.
void Matrix4f::Transform4(const Matrix4f& matrix, const float v[4], float out[4]) {
  const auto& m = matrix.m;
  float result[4];
  for (int r = 0; r < 4; ++r) {
    result[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2] + m[r][3] * v[3];
  }
  for (int r = 0; r < 4; ++r) out[r] = result[r];
}

Vector3f Matrix4f::TransformPoint(const Matrix4f& matrix, const Vector3f& p) {
  const auto& m = matrix.m;
  // This is the homogeneous divide. An affine matrix gives w = 1, while w = 0 yields infinities.
  const float w = m[3][0] * p.X + m[3][1] * p.Y + m[3][2] * p.Z + m[3][3];
  const float inverse_w = 1.0f / w;
  return {(m[0][0] * p.X + m[0][1] * p.Y + m[0][2] * p.Z + m[0][3]) * inverse_w,
          (m[1][0] * p.X + m[1][1] * p.Y + m[1][2] * p.Z + m[1][3]) * inverse_w,
          (m[2][0] * p.X + m[2][1] * p.Y + m[2][2] * p.Z + m[2][3]) * inverse_w};
}

// Uses the upper-left 3x3 only, so translation is ignored.
Vector3f Matrix4f::TransformDirection(const Matrix4f& matrix, const Vector3f& d) {
  const auto& m = matrix.m;
  return {m[0][0] * d.X + m[0][1] * d.Y + m[0][2] * d.Z,
          m[1][0] * d.X + m[1][1] * d.Y + m[1][2] * d.Z,
          m[2][0] * d.X + m[2][1] * d.Y + m[2][2] * d.Z};
}

float Matrix4f::LargestStretch(const Matrix4f& matrix) {
  // The largest eigenvalue of the symmetric A = transpose(L) L, in closed form; in double, so
  // a uniform scale comes back as itself.
  double a[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      // Column r is dotted with column c of the upper-left 3x3. A is symmetric, and its
      // eigenvalues are the squared stretches.
      for (int k = 0; k < 3; ++k) sum += double(matrix.m[k][r]) * double(matrix.m[k][c]);
      a[r][c] = sum;
    }
  }
  const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
  double largest = std::max(a[0][0], std::max(a[1][1], a[2][2]));
  // off = 0 means A is diagonal, so the largest diagonal entry is the answer. Example: a uniform
  // scale of 2 gives A = 4I and returns 2.
  if (off > 0.0) {
    const double q = (a[0][0] + a[1][1] + a[2][2]) / 3.0;
    const double d0 = a[0][0] - q, d1 = a[1][1] - q, d2 = a[2][2] - q;
    const double p = std::sqrt((d0 * d0 + d1 * d1 + d2 * d2 + 2.0 * off) / 6.0);
    // B = (A - qI) / p; half its determinant is the cosine of three times the angle.
    const double b00 = d0 / p, b11 = d1 / p, b22 = d2 / p;
    const double b01 = a[0][1] / p, b02 = a[0][2] / p, b12 = a[1][2] / p;
    const double half_det = 0.5 * (b00 * (b11 * b22 - b12 * b12) - b01 * (b01 * b22 - b12 * b02) +
                                   b02 * (b01 * b12 - b11 * b02));
    // Rounding can push half_det past +-1, where acos would return NaN. Of the three roots q +
    // 2p*cos(angle + 2*pi*k/3), the largest is the one with k = 0.
    const double angle = std::acos(std::clamp(half_det, -1.0, 1.0)) / 3.0;
    largest = std::max(largest, q + 2.0 * p * std::cos(angle));
  }
  // Clamping at 0 keeps a slightly negative rounding result out of sqrt.
  return float(std::sqrt(std::max(largest, 0.0)));
}

void Matrix4f::ApplyRotatedScale(Matrix4f& matrix, const Quaternion& q, const Vector3f& scale) {
  const Matrix4f to_axes = FromMatrix3(Quaternion::ToRotationMatrix(Quaternion::Inverse(q)));
  const Matrix4f from_axes = FromMatrix3(Quaternion::ToRotationMatrix(q));
  // For a column vector, R(q) acts first, then the scale, then R(q^-1), then the original matrix.
  // The result is a scale along axes turned by the rotation.
  matrix = Multiply(Multiply(Multiply(matrix, to_axes), FromScale(scale)), from_axes);
}

Matrix4f Matrix4f::Inverse(const Matrix4f& matrix) {
  float determinant = 0.0f;
  const Matrix4f adjugate = Adjugate(matrix, determinant);
  // Example: FromScale(0.001, 0.001, 0.001) has determinant 1e-9, which is below EPSILON, so the
  // zero matrix comes back.
  if (std::fabs(determinant) <= EPSILON) return ZERO;
  return ScaleAll(adjugate, 1.0f / determinant);
}

Matrix4f MultiplyMatrix4(const Matrix4f& a, const Matrix4f& b) { return Matrix4f::Multiply(a, b); }

Matrix4f TransposeMatrix4(const Matrix4f& source) { return Matrix4f::Transpose(source); }

void TransposeMatrix4(Matrix4f& destination, const Matrix4f& source) {
  destination = Matrix4f::Transpose(source);
}

Matrix4f InvertMatrix4(const Matrix4f& source) {
  float determinant = 0.0f;
  const Matrix4f adjugate = Adjugate(source, determinant);
  // Divides by the determinant whatever its value, so a zero determinant yields infinities or NaNs
  // instead of ZERO.
  return ScaleAll(adjugate, 1.0f / determinant);
}

void InvertMatrix4(const Matrix4f& source, Matrix4f& destination) {
  destination = InvertMatrix4(source);
}

}  // namespace zel
