/*
 * Tests the 3x3 and 4x4 matrix types against values worked out by hand. It covers row-major
 * storage, vector transforms, products, axis-angle and Euler ZYX conversion, 4x4 builders, checked
 * and unchecked inverses, ApplyRotatedScale and LargestStretch. Matrices act on column vectors, so
 * Multiply(a, b) applies b first. Most checks use zero tolerance, so the expected numbers must
 * match the float results exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/math_constants.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/quaternion.h"

namespace zel {
namespace {

// Component-wise comparison with a shared tolerance.
void ExpectVector(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-6f) {
  EXPECT_NEAR(expected.X, actual.X, tolerance);
  EXPECT_NEAR(expected.Y, actual.Y, tolerance);
  EXPECT_NEAR(expected.Z, actual.Z, tolerance);
}

void ExpectMatrix(const Matrix3f& expected, const Matrix3f& actual, float tolerance = 1e-6f) {
  // Compares in Data() order and streams the index, so a failure names the entry that differs.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(expected.Data()[i], actual.Data()[i], tolerance) << i;
}

void ExpectMatrix(const Matrix4f& expected, const Matrix4f& actual, float tolerance = 1e-6f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected.Data()[i], actual.Data()[i], tolerance) << i;
}

// The last entry is 10 rather than 9, which makes the determinant -3 instead of 0.
const Matrix3f kSample{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 10.0f};

TEST(Matrix3fTest, StorageIsRowMajor) {
  EXPECT_EQ(kSample.m[0][1], 2.0f);
  EXPECT_EQ(kSample.Data()[3], 4.0f);  // m[1][0] at index 3 * 1 + 0
  EXPECT_EQ(kSample.m[2][2], 10.0f);
}

TEST(Matrix3fTest, TransformAndTransposeTransform) {
  const Vector3f v{1.0f, -1.0f, 2.0f};
  // Transform takes dot products with rows (1 - 2 + 6 = 5); TransposeTransform uses columns (1 - 4
  // + 14 = 11).
  ExpectVector({5.0f, 11.0f, 19.0f}, Matrix3f::Transform(kSample, v), 0.0f);
  ExpectVector({11.0f, 13.0f, 17.0f}, Matrix3f::TransposeTransform(kSample, v), 0.0f);
}

TEST(Matrix3fTest, Multiply) {
  const Matrix3f b{0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f};
  // Row 0 of kSample, (1, 2, 3), dotted with b's columns (0, -1, 0), (1, 0, 0) and (0, 0, 2) gives
  // -2, 1 and 6.
  ExpectMatrix({-2.0f, 1.0f, 6.0f, -5.0f, 4.0f, 12.0f, -8.0f, 7.0f, 20.0f},
               Matrix3f::Multiply(kSample, b), 0.0f);
  ExpectMatrix(kSample, Matrix3f::Multiply(Matrix3f::IDENTITY, kSample), 0.0f);
}

TEST(Matrix3fTest, FromAxisAngleIsRightHanded) {
  // A quarter turn about z takes x to y.
  const Matrix3f r = Matrix3f::FromAxisAngle({0.0f, 0.0f, 1.0f}, HalfPi());
  // The -1 sits at m[0][1] and the +1 at m[1][0], as a column-vector rotation requires.
  ExpectMatrix({0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}, r);
  ExpectVector({0.0f, 1.0f, 0.0f}, Matrix3f::Transform(r, {1.0f, 0.0f, 0.0f}));
  // A third of a turn about the diagonal cycles the axes.
  const float k = 1.0f / std::sqrt(3.0f);
  const Matrix3f cycle = Matrix3f::FromAxisAngle({k, k, k}, 2.0f * Pi() / 3.0f);
  ExpectVector({0.0f, 1.0f, 0.0f}, Matrix3f::Transform(cycle, {1.0f, 0.0f, 0.0f}));
  ExpectVector({0.0f, 0.0f, 1.0f}, Matrix3f::Transform(cycle, {0.0f, 1.0f, 0.0f}));
}

// Returns Rz * Ry * Rx, so a column vector is turned about x first, then y, then z.
Matrix3f EulerZYX(float z, float y, float x) {
  return Matrix3f::Multiply(Matrix3f::FromAxisAngle({0.0f, 0.0f, 1.0f}, z),
                            Matrix3f::Multiply(Matrix3f::FromAxisAngle({0.0f, 1.0f, 0.0f}, y),
                                               Matrix3f::FromAxisAngle({1.0f, 0.0f, 0.0f}, x)));
}

TEST(Matrix3fTest, ToEulerZYXRoundTrips) {
  const float angles[][3] = {{0.3f, -0.4f, 1.2f}, {-2.5f, 1.0f, -0.7f}, {0.0f, 0.0f, 0.0f}};
  for (const auto& a : angles) {
    float z = 0.0f;
    float y = 0.0f;
    float x = 0.0f;
    // Away from the poles the angles are recovered and the call returns true.
    EXPECT_TRUE(Matrix3f::ToEulerZYX(EulerZYX(a[0], a[1], a[2]), z, y, x));
    EXPECT_NEAR(z, a[0], 1e-5f);
    EXPECT_NEAR(y, a[1], 1e-5f);
    EXPECT_NEAR(x, a[2], 1e-5f);
  }
}

// The outputs start at 1, so the test shows each one is overwritten even when the call returns
// false.
TEST(Matrix3fTest, ToEulerZYXAtThePoles) {
  float z = 1.0f;
  float y = 1.0f;
  float x = 1.0f;
  // m20 = -1: y = half pi.
  const Matrix3f north{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f};
  EXPECT_FALSE(Matrix3f::ToEulerZYX(north, z, y, x));
  EXPECT_EQ(y, HalfPi());
  EXPECT_EQ(x, 0.0f);
  // At a pole only one combined angle is defined; x is set to 0 and z takes the rest, which here
  // is zero.
  EXPECT_FLOAT_EQ(z, -std::atan2(0.0f, 1.0f));

  const Matrix3f south{0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  EXPECT_FALSE(Matrix3f::ToEulerZYX(south, z, y, x));
  EXPECT_EQ(y, -HalfPi());
  EXPECT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(z, std::atan2(-0.0f, 1.0f));
}

// Upper 3x3 sends (x, y, z) to (2x, -3z, y), and the last column adds (1, 2, 3); its determinant
// is 6.
const Matrix4f kAffine{2.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -3.0f, 2.0f,
                       0.0f, 1.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f};

TEST(Matrix4fTest, Builders) {
  const Matrix4f from3 = Matrix4f::FromMatrix3(kSample);
  ExpectMatrix({1.0f, 2.0f, 3.0f, 0.0f, 4.0f, 5.0f, 6.0f, 0.0f, 7.0f, 8.0f, 10.0f, 0.0f, 0.0f,
                0.0f, 0.0f, 1.0f},
               from3, 0.0f);
  ExpectMatrix({2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f,
                0.0f, 0.0f, 1.0f},
               Matrix4f::FromScale({2.0f, 3.0f, 4.0f}), 0.0f);
  // A default-built matrix is all zeros.
  EXPECT_EQ(Matrix4f::ZERO, Matrix4f());
}

TEST(Matrix4fTest, MultiplyAndTranspose) {
  const Matrix4f a{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Matrix4f b{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};  // swaps columns 0/1, 2/3
  ExpectMatrix({2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11, 14, 13, 16, 15}, Matrix4f::Multiply(a, b), 0.0f);
  // The free functions must give the same results as the static members.
  EXPECT_EQ(MultiplyMatrix4(a, b), Matrix4f::Multiply(a, b));
  const Matrix4f t = Matrix4f::Transpose(a);
  ExpectMatrix({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}, t, 0.0f);
  EXPECT_EQ(TransposeMatrix4(a), t);
  Matrix4f in_place = a;
  // Transposing into the same matrix must still give the full transpose.
  TransposeMatrix4(in_place, in_place);
  EXPECT_EQ(in_place, t);
}

TEST(Matrix4fTest, Transform4AndTransformPoint) {
  float v[4] = {1.0f, 2.0f, 3.0f, 1.0f};
  float out[4];
  // (1, 2, 3, 1) maps to (2 + 1, -9 + 2, 2 + 3, 1) = (3, -7, 5, 1).
  Matrix4f::Transform4(kAffine, v, out);
  EXPECT_EQ(out[0], 3.0f);
  EXPECT_EQ(out[1], -7.0f);
  EXPECT_EQ(out[2], 5.0f);
  EXPECT_EQ(out[3], 1.0f);
  // The affine transform of the point, w = 1.
  ExpectVector({3.0f, -7.0f, 5.0f}, Matrix4f::TransformPoint(kAffine, {1.0f, 2.0f, 3.0f}), 0.0f);

  // A projective bottom row divides by w.
  Matrix4f projective = Matrix4f::IDENTITY;
  projective.m[3][2] = 1.0f;
  projective.m[3][3] = 0.0f;
  // The bottom row (0, 0, 1, 0) makes w equal z = 2, so (1, 2, 2) divides to (0.5, 1, 1).
  ExpectVector({0.5f, 1.0f, 1.0f}, Matrix4f::TransformPoint(projective, {1.0f, 2.0f, 2.0f}), 0.0f);

  // In place: the output may be the input.
  Matrix4f::Transform4(kAffine, v, v);
  EXPECT_EQ(v[1], -7.0f);
}

TEST(Matrix4fTest, InverseOfAffine) {
  const Matrix4f inverse = Matrix4f::Inverse(kAffine);
  // Undoes each row in turn: x = (x' - 1) / 2, y = z' - 3, z = (2 - y') / 3.
  ExpectMatrix({0.5f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 1.0f, -3.0f, 0.0f, -1.0f / 3.0f, 0.0f,
                2.0f / 3.0f, 0.0f, 0.0f, 0.0f, 1.0f},
               inverse);
  ExpectMatrix(Matrix4f::IDENTITY, Matrix4f::Multiply(kAffine, inverse));
  ExpectMatrix(inverse, InvertMatrix4(kAffine));

  const Matrix4f general{2, 1, 0, 1, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 1, 5};
  // A dense matrix is checked by its product with the inverse, with the inverse on each side.
  ExpectMatrix(Matrix4f::IDENTITY, Matrix4f::Multiply(general, Matrix4f::Inverse(general)), 1e-6f);
  ExpectMatrix(Matrix4f::IDENTITY, Matrix4f::Multiply(InvertMatrix4(general), general), 1e-6f);
  Matrix4f in_place = general;
  InvertMatrix4(in_place, in_place);
  // In-place inversion must match the out-of-place result exactly.
  EXPECT_EQ(in_place, InvertMatrix4(general));
}

TEST(Matrix4fTest, SingularInverse) {
  // The checked Inverse returns ZERO for a singular matrix.
  EXPECT_EQ(Matrix4f::Inverse(Matrix4f::ZERO), Matrix4f::ZERO);
  // A tiny determinant (1e-8) also counts as singular.
  EXPECT_EQ(Matrix4f::Inverse(Matrix4f::FromScale({1e-4f, 1e-4f, 1.0f})), Matrix4f::ZERO);
  const Matrix4f unchecked = InvertMatrix4(Matrix4f::ZERO);
  // InvertMatrix4 does no such check, so the zero matrix gives non-finite entries.
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isfinite(unchecked.Data()[i])) << i;
}

TEST(Matrix4fTest, ApplyRotatedScale) {
  // Identity rotation: a plain scale on the right.
  Matrix4f m = kAffine;
  // With the identity rotation, the scale is applied on the right of the existing matrix.
  Matrix4f::ApplyRotatedScale(m, Quaternion::IDENTITY, {2.0f, 3.0f, 4.0f});
  ExpectMatrix(Matrix4f::Multiply(kAffine, Matrix4f::FromScale({2.0f, 3.0f, 4.0f})), m, 0.0f);

  // R(q^-1) * S * R(q) with q a quarter turn about z: the x scale moves to the y axis.
  const Quaternion q = Quaternion::FromAxisAngle(HalfPi(), {0.0f, 0.0f, 1.0f});
  Matrix4f n = Matrix4f::IDENTITY;
  // n starts as identity, so the result is that product alone.
  Matrix4f::ApplyRotatedScale(n, q, {2.0f, 1.0f, 1.0f});
  ExpectMatrix(Matrix4f::FromScale({1.0f, 2.0f, 1.0f}), n);

  // The zero quaternion stays zero when inverted, and both rotations are then the identity.
  Matrix4f z = Matrix4f::IDENTITY;
  Matrix4f::ApplyRotatedScale(z, Quaternion::ZERO, {5.0f, 6.0f, 7.0f});
  // Exact comparison, so no rounding may come from the identity rotations.
  ExpectMatrix(Matrix4f::FromScale({5.0f, 6.0f, 7.0f}), z, 0.0f);
}

// Each row gives a matrix and its expected largest stretch of the upper 3x3.
TEST(Matrix4fTest, LargestStretch) {
  const Matrix4f turned = Matrix4f::FromMatrix3(Matrix3f::FromAxisAngle({0.0f, 0.6f, 0.8f}, 1.1f));
  // Shear [1 1; 0 1] stretches by the golden ratio, (1 + sqrt 5) / 2.
  Matrix4f shear = Matrix4f::IDENTITY;
  // For [1 1; 0 1], transpose(A) * A = [1 1; 1 2] has eigenvalues (3 +- sqrt 5) / 2, and the
  // square root of the larger is (1 + sqrt 5) / 2, about 1.618.
  shear.m[0][1] = 1.0f;
  // Translation and the projective row take no part.
  Matrix4f moved = Matrix4f::FromScale({2.0f, 2.0f, 2.0f});
  moved.m[0][3] = 100.0f;
  // Only the upper 3x3 counts, so the result is 2 despite the 100 and the 7.
  moved.m[3][0] = 7.0f;
  struct Row {
    const char* name;
    Matrix4f matrix;
    float stretch;
  };
  const Row rows[] = {
      {"identity", Matrix4f::IDENTITY, 1.0f},
      {"zero", Matrix4f::ZERO, 0.0f},
      {"uniform scale, turned", Matrix4f::Multiply(turned, Matrix4f::FromScale({3, 3, 3})), 3.0f},
      {"mirrored and stretched along x", Matrix4f::FromScale({-3, 1, 1}), 3.0f},
      {"largest along z, turned",
       Matrix4f::Multiply(turned, Matrix4f::FromScale({1, -2, 5})), 5.0f},
      {"shear", shear, 1.6180340f},
      {"moved", moved, 2.0f},
  };
  for (const Row& row : rows) {
    // SCOPED_TRACE tags any failure with the row's name.
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(Matrix4f::LargestStretch(row.matrix), row.stretch, 1e-5f);
  }
}

}  // namespace
}  // namespace zel
