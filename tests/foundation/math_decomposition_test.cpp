/*
 * Tests DecomposeAffine by building 4x4 affine matrices from a rotation, a stretch rotation,
 * per-axis scales and a translation, then checking the returned parts and rebuilding the matrix
 * from them. The decomposition's Q and U quaternions are read with w last, K holds the stretch
 * factors with a fourth entry of 1, T holds the translation, and F holds a sign. Recompose and
 * Affine both build R(Q) * R(U) * K * transpose(R(U)) in the upper 3x3, so a matrix made by Affine
 * should come back from Recompose. The cases cover pure translation, axis scales, a mirror,
 * general round trips, the choice of U near identity, and singular input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/affine_decomposition.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/quaternion.h"

namespace zel {
namespace {

// Reorders the decomposition's {x, y, z, w} layout into the Quaternion constructor's w-first
// order.
Matrix3f Rotation(const float xyzw[4]) {
  return Quaternion::ToRotationMatrix({xyzw[3], xyzw[0], xyzw[1], xyzw[2]});
}

// For a rotation, the transpose is its inverse, so u * k * Transpose3(u) stretches by k along the
// axes that u turns to.
Matrix3f Transpose3(const Matrix3f& m) {
  return {m.m[0][0], m.m[1][0], m.m[2][0], m.m[0][1], m.m[1][1],
          m.m[2][1], m.m[0][2], m.m[1][2], m.m[2][2]};
}

// T * F * R(Q) * R(U) * K * transpose(R(U)).
Matrix4f Recompose(const AffineDecomposition& d) {
  const Matrix3f u = Rotation(d.U);
  // Diagonal matrix of the first three stretch factors; K[3] takes no part in rebuilding the
  // matrix.
  const Matrix3f k{d.K[0], 0.0f, 0.0f, 0.0f, d.K[1], 0.0f, 0.0f, 0.0f, d.K[2]};
  const Matrix3f stretch = Matrix3f::Multiply(Matrix3f::Multiply(u, k), Transpose3(u));
  const Matrix3f upper = Matrix3f::Multiply(Rotation(d.Q), stretch);
  Matrix4f m = Matrix4f::FromMatrix3(upper);
  // F scales the whole upper 3x3, so F = -1 flips the sign of its determinant; the bottom row
  // keeps what FromMatrix3 put there.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r][c] *= d.F;
    m.m[r][3] = d.T[r];
  }
  return m;
}

// Euclidean length of all four components, used to check that the returned quaternions are unit
// length.
float QuaternionLength(const float q[4]) {
  return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
}

// Builds the same product as Recompose but without F, so a mirror can only come from a negative
// scale.
Matrix4f Affine(const Quaternion& rotation, const Quaternion& stretch_rotation,
                const Vector3f& scale, const Vector3f& translation) {
  const Matrix3f u = Quaternion::ToRotationMatrix(stretch_rotation);
  const Matrix3f k{scale.X, 0.0f, 0.0f, 0.0f, scale.Y, 0.0f, 0.0f, 0.0f, scale.Z};
  const Matrix3f upper = Matrix3f::Multiply(
      Quaternion::ToRotationMatrix(rotation),
      Matrix3f::Multiply(Matrix3f::Multiply(u, k), Transpose3(u)));
  Matrix4f m = Matrix4f::FromMatrix3(upper);
  m.m[0][3] = translation.X;
  m.m[1][3] = translation.Y;
  m.m[2][3] = translation.Z;
  return m;
}

// With no rotation or scale, every part is expected to be exact: identity quaternions have w = 1
// at index 3, T[3] is 0, and all four K entries are 1.
TEST(DecomposeAffineTest, PureTranslation) {
  Matrix4f m = Matrix4f::IDENTITY;
  m.m[0][3] = 1.5f;
  m.m[1][3] = -2.0f;
  m.m[2][3] = 7.0f;
  const AffineDecomposition d = DecomposeAffine(m);
  const float t[4] = {1.5f, -2.0f, 7.0f, 0.0f};
  const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.T[i], t[i]);
    EXPECT_EQ(d.Q[i], identity[i]);
    EXPECT_EQ(d.U[i], identity[i]);
    EXPECT_EQ(d.K[i], ones[i]);
  }
  EXPECT_EQ(d.F, 1.0f);
}

// A positive diagonal needs no rotation (w near 1) and gives the scales back as K with F = 1; the
// mirror case checks only F and that the rebuilt matrix equals diag(-1, 1, 1).
TEST(DecomposeAffineTest, AxisScaleAndMirror) {
  const AffineDecomposition scaled = DecomposeAffine(Matrix4f::FromScale({2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(scaled.F, 1.0f);
  EXPECT_NEAR(scaled.K[0], 2.0f, 1e-6f);
  EXPECT_NEAR(scaled.K[1], 3.0f, 1e-6f);
  EXPECT_NEAR(scaled.K[2], 4.0f, 1e-6f);
  EXPECT_NEAR(scaled.Q[3], 1.0f, 1e-6f);
  EXPECT_NEAR(scaled.U[3], 1.0f, 1e-6f);

  const AffineDecomposition mirror = DecomposeAffine(Matrix4f::FromScale({-1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(mirror.F, -1.0f);
  const Matrix4f back = Recompose(mirror);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(back.Data()[i], Matrix4f::FromScale({-1.0f, 1.0f, 1.0f}).Data()[i], 1e-6f) << i;
  }
}

struct RoundTripCase {
  Quaternion rotation;
  Quaternion stretch_rotation;
  Vector3f scale;
  Vector3f translation;
};

TEST(DecomposeAffineTest, RoundTrips) {
  const RoundTripCase cases[] = {
      {Quaternion::FromAxisAngle(0.8f, {0.0f, 0.6f, 0.8f}), Quaternion::IDENTITY,
       {1.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 3.0f}},
      {Quaternion::FromAxisAngle(2.0f, {0.48f, 0.6f, 0.64f}),
       Quaternion::FromAxisAngle(0.5f, {1.0f, 0.0f, 0.0f}), {2.0f, 0.5f, 3.0f}, {0.0f, -4.0f, 0.5f}},
      // Two equal stretch factors: the stretch rotation is free in their plane.
      {Quaternion::FromAxisAngle(-1.3f, {0.0f, 0.0f, 1.0f}),
       Quaternion::FromAxisAngle(0.9f, {0.6f, 0.8f, 0.0f}), {2.0f, 2.0f, 0.25f}, {5.0f, 0.0f, 0.0f}},
      // A mirrored stretch.
      {Quaternion::FromAxisAngle(0.4f, {0.8f, 0.0f, 0.6f}),
       Quaternion::FromAxisAngle(1.7f, {0.0f, 1.0f, 0.0f}), {1.5f, -0.75f, 2.5f}, {-1.0f, 1.0f, 1.0f}},
      // Uniform scale.
      {Quaternion::FromAxisAngle(3.0f, {0.0f, 1.0f, 0.0f}), Quaternion::IDENTITY,
       {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}},
  };
  for (const RoundTripCase& c : cases) {
    const Matrix4f m = Affine(c.rotation, c.stretch_rotation, c.scale, c.translation);
    const AffineDecomposition d = DecomposeAffine(m);
    // Rotations have determinant 1, so the sign of the determinant is the sign of the scale
    // product; for the mirrored stretch, 1.5 * -0.75 * 2.5 < 0 gives F = -1.
    const float determinant_sign = c.scale.X * c.scale.Y * c.scale.Z < 0.0f ? -1.0f : 1.0f;
    EXPECT_EQ(d.F, determinant_sign);
    EXPECT_NEAR(QuaternionLength(d.Q), 1.0f, 1e-5f);
    EXPECT_NEAR(QuaternionLength(d.U), 1.0f, 1e-5f);
    EXPECT_EQ(d.K[3], 1.0f);
    const Matrix4f back = Recompose(d);
    // The parts can differ from the case's inputs, so only the rebuilt matrix is compared, entry
    // by entry.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.Data()[i], m.Data()[i], 2e-5f) << i;
  }
}

TEST(DecomposeAffineTest, StretchRotationIsSnuggledTowardsIdentity) {
  // Stretching along axes turned by a quarter turn about z is the same as stretching along
  // the unturned axes with x and y exchanged: the decomposition picks that, with U near identity.
  const Quaternion quarter = Quaternion::FromAxisAngle(1.5707964f, {0.0f, 0.0f, 1.0f});
  // The quarter turn sends the 2 stretch onto the y axis and leaves the 3 stretch on x, so K comes
  // back as (3, 2, 4).
  const AffineDecomposition d =
      DecomposeAffine(Affine(Quaternion::IDENTITY, quarter, {2.0f, 3.0f, 4.0f}, {}));
  // Both w = 1 and w = -1 stand for the identity rotation.
  EXPECT_NEAR(std::fabs(d.U[3]), 1.0f, 1e-5f);
  EXPECT_NEAR(d.K[0], 3.0f, 1e-5f);
  EXPECT_NEAR(d.K[1], 2.0f, 1e-5f);
  EXPECT_NEAR(d.K[2], 4.0f, 1e-5f);
}

// The three matrices lose one, two and all three dimensions: a zero scale, two zero scales, and
// the zero matrix.
TEST(DecomposeAffineTest, SingularMatricesStayFinite) {
  const Matrix4f flat = Affine(Quaternion::FromAxisAngle(0.6f, {0.0f, 1.0f, 0.0f}),
                               Quaternion::FromAxisAngle(0.3f, {1.0f, 0.0f, 0.0f}),
                               {2.0f, 3.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  const Matrix4f line = Matrix4f::FromScale({0.0f, 5.0f, 0.0f});
  for (const Matrix4f& m : {flat, line, Matrix4f::ZERO}) {
    const AffineDecomposition d = DecomposeAffine(m);
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(std::isfinite(d.Q[i]));
      EXPECT_TRUE(std::isfinite(d.U[i]));
      EXPECT_TRUE(std::isfinite(d.K[i]));
    }
    EXPECT_NEAR(QuaternionLength(d.Q), 1.0f, 1e-5f);
    const Matrix4f back = Recompose(d);
    // Only the first 12 row-major entries, the top three rows, are compared; the bottom row is
    // left out.
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(back.Data()[i], m.Data()[i], 2e-5f) << i;
  }
}

}  // namespace
}  // namespace zel
