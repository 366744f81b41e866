#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/math_constants.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/quaternion.h"

namespace zel {
namespace {

void ExpectQuaternion(const Quaternion& expected, const Quaternion& actual,
                      float tolerance = 1e-6f) {
  EXPECT_NEAR(expected.W, actual.W, tolerance);
  EXPECT_NEAR(expected.X, actual.X, tolerance);
  EXPECT_NEAR(expected.Y, actual.Y, tolerance);
  EXPECT_NEAR(expected.Z, actual.Z, tolerance);
}

void ExpectRotationMatrix(const Matrix3f& expected, const Matrix3f& actual,
                          float tolerance = 1e-6f) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(expected.Data()[i], actual.Data()[i], tolerance) << i;
}

const Quaternion kI{0.0f, 1.0f, 0.0f, 0.0f};
const Quaternion kJ{0.0f, 0.0f, 1.0f, 0.0f};
const Quaternion kK{0.0f, 0.0f, 0.0f, 1.0f};
const Quaternion kMinusOne{-1.0f, 0.0f, 0.0f, 0.0f};

TEST(QuaternionTest, StorageIsWFirst) {
  const Quaternion q{1.0f, 2.0f, 3.0f, 4.0f};
  const float* raw = &q.W;
  EXPECT_EQ(raw[0], 1.0f);
  EXPECT_EQ(raw[3], 4.0f);
  EXPECT_EQ(Quaternion::IDENTITY, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST(QuaternionTest, HamiltonProducts) {
  struct Case {
    Quaternion p, q, product;
  };
  const Case cases[] = {
      {kI, kJ, kK},
      {kJ, kI, Quaternion::Negate(kK)},
      {kJ, kK, kI},
      {kK, kI, kJ},
      {kI, kI, kMinusOne},
      {{1.0f, 2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f, 8.0f}, {-60.0f, 12.0f, 30.0f, 24.0f}},
  };
  for (const Case& c : cases) EXPECT_EQ(Quaternion::Multiply(c.p, c.q), c.product);
  EXPECT_EQ(Quaternion::Negate({1.0f, -2.0f, 3.0f, -4.0f}), Quaternion(-1.0f, 2.0f, -3.0f, 4.0f));
}

TEST(QuaternionTest, AxisAngle) {
  const Quaternion q = Quaternion::FromAxisAngle(HalfPi(), {0.0f, 0.0f, 1.0f});
  const float h = std::sqrt(0.5f);
  ExpectQuaternion({h, 0.0f, 0.0f, h}, q);
  float angle = 0.0f;
  Vector3f axis;
  Quaternion::ToAxisAngle(q, angle, axis);
  EXPECT_NEAR(angle, HalfPi(), 1e-6f);
  EXPECT_NEAR(axis.Z, 1.0f, 1e-6f);

  // No vector part: angle 0 about x.
  Quaternion::ToAxisAngle(Quaternion::IDENTITY, angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, Vector3f(1.0f, 0.0f, 0.0f));

  // W past -1 (drifted keys) is clamped: angle 2 pi, no NaN.
  Quaternion::ToAxisAngle({-1.5f, 0.0f, 2.0f, 0.0f}, angle, axis);
  EXPECT_EQ(angle, 2.0f * Pi());
  EXPECT_EQ(axis, Vector3f(0.0f, 1.0f, 0.0f));
}

TEST(QuaternionTest, ToRotationMatrix) {
  ExpectRotationMatrix(Matrix3f::IDENTITY, Quaternion::ToRotationMatrix(Quaternion::IDENTITY),
                       0.0f);
  ExpectRotationMatrix(Matrix3f::IDENTITY, Quaternion::ToRotationMatrix(Quaternion::ZERO), 0.0f);
  const Quaternion q = Quaternion::FromAxisAngle(HalfPi(), {0.0f, 0.0f, 1.0f});
  ExpectRotationMatrix({0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
                       Quaternion::ToRotationMatrix(q));
  // Agrees with the axis-angle matrix for a general rotation.
  const Vector3f axis{0.48f, 0.6f, 0.64f};
  ExpectRotationMatrix(Matrix3f::FromAxisAngle(axis, 1.1f),
                       Quaternion::ToRotationMatrix(Quaternion::FromAxisAngle(1.1f, axis)));
}

TEST(QuaternionTest, FromRotationMatrixCoversEveryBranch) {
  // Positive trace, then the three largest-diagonal branches (half turns have trace -1).
  const Quaternion cases[] = {
      Quaternion::FromAxisAngle(0.7f, {0.48f, 0.6f, 0.64f}),
      Quaternion::FromAxisAngle(Pi(), {1.0f, 0.0f, 0.0f}),
      Quaternion::FromAxisAngle(Pi(), {0.0f, 1.0f, 0.0f}),
      Quaternion::FromAxisAngle(Pi(), {0.0f, 0.0f, 1.0f}),
      Quaternion::FromAxisAngle(2.8f, {0.6f, 0.0f, -0.8f}),
  };
  for (const Quaternion& q : cases) {
    const Quaternion back = Quaternion::FromRotationMatrix(Quaternion::ToRotationMatrix(q));
    // q and -q are the same rotation.
    const float sign = Quaternion::Dot(q, back) < 0.0f ? -1.0f : 1.0f;
    ExpectQuaternion(q, {sign * back.W, sign * back.X, sign * back.Y, sign * back.Z}, 1e-6f);
  }
  // Hand-computed: half turn about x gives (0, 1, 0, 0) exactly.
  EXPECT_EQ(Quaternion::FromRotationMatrix({1, 0, 0, 0, -1, 0, 0, 0, -1}), kI);
}

TEST(QuaternionTest, Inverse) {
  EXPECT_EQ(Quaternion::Inverse(Quaternion::ZERO), Quaternion::ZERO);
  const Quaternion q{1.0f, 1.0f, -1.0f, 1.0f};  // squared norm 4
  EXPECT_EQ(Quaternion::Inverse(q), Quaternion(0.25f, -0.25f, 0.25f, -0.25f));
  ExpectQuaternion(Quaternion::IDENTITY, Quaternion::Multiply(q, Quaternion::Inverse(q)));
}

TEST(QuaternionTest, ExpAndLog) {
  // exp(0, a n) = (cos a, sin a n).
  const Quaternion e = Quaternion::Exp({0.0f, 0.0f, 0.5f, 0.0f});
  ExpectQuaternion({std::cos(0.5f), 0.0f, std::sin(0.5f), 0.0f}, e);
  ExpectQuaternion({0.0f, 0.0f, 0.5f, 0.0f}, Quaternion::Log(e));

  // Exp reads only X, Y, Z; a zero vector part gives the identity.
  EXPECT_EQ(Quaternion::Exp({7.0f, 0.0f, 0.0f, 0.0f}), Quaternion::IDENTITY);
  // |W| >= 1: the vector part is passed through with W = 0.
  EXPECT_EQ(Quaternion::Log({1.0f, 0.0f, 0.0f, 0.0f}), Quaternion::ZERO);
  EXPECT_EQ(Quaternion::Log({2.0f, 1.0f, 2.0f, 3.0f}), Quaternion(0.0f, 1.0f, 2.0f, 3.0f));
  // W = -1 (cos of the single-precision pi): passed through as well.
  EXPECT_EQ(Quaternion::Log({std::cos(Pi()), 0.0f, 0.0f, 1e-3f}), Quaternion(0.0f, 0.0f, 0.0f, 1e-3f));
}

TEST(QuaternionTest, Slerp) {
  const Quaternion p = Quaternion::FromAxisAngle(0.4f, {0.0f, 1.0f, 0.0f});
  for (float t : {0.0f, 0.3f, 1.0f, 2.0f}) EXPECT_EQ(Quaternion::Slerp(p, p, t), p);

  const Quaternion q = Quaternion::FromAxisAngle(HalfPi(), {0.0f, 0.0f, 1.0f});
  ExpectQuaternion(Quaternion::IDENTITY, Quaternion::Slerp(Quaternion::IDENTITY, q, 0.0f));
  ExpectQuaternion(q, Quaternion::Slerp(Quaternion::IDENTITY, q, 1.0f));
  ExpectQuaternion(Quaternion::FromAxisAngle(HalfPi() * 0.5f, {0.0f, 0.0f, 1.0f}),
                   Quaternion::Slerp(Quaternion::IDENTITY, q, 0.5f));

  // No flip to the shorter arc: towards -q (the same quarter turn) the rotation goes the long
  // way round, through -3/4 of a half turn.
  const Quaternion middle = Quaternion::Slerp(Quaternion::IDENTITY, Quaternion::Negate(q), 0.5f);
  ExpectQuaternion(Quaternion::FromAxisAngle(-0.75f * Pi(), {0.0f, 0.0f, 1.0f}), middle);
}

TEST(QuaternionTest, SlerpExtraSpins) {
  const Quaternion p = Quaternion::IDENTITY;
  const Quaternion q = Quaternion::FromAxisAngle(1.0f, {1.0f, 0.0f, 0.0f});
  for (float t : {0.0f, 0.25f, 0.8f}) {
    EXPECT_EQ(Quaternion::SlerpExtraSpins(p, q, t, 0), Quaternion::Slerp(p, q, t));
  }
  // One extra half turn of the quaternion (a full turn of the rotation) ends at -q.
  ExpectQuaternion(Quaternion::Negate(q), Quaternion::SlerpExtraSpins(p, q, 1.0f, 1), 1e-6f);
  // Halfway with one spin: a half turn past the plain slerp's midpoint (rotation 0.5).
  const Quaternion half = Quaternion::SlerpExtraSpins(p, q, 0.5f, 1);
  ExpectQuaternion(Quaternion::FromAxisAngle(0.5f + Pi(), {1.0f, 0.0f, 0.0f}), half, 1e-6f);
  EXPECT_EQ(Quaternion::SlerpExtraSpins(q, q, 0.5f, 3), q);
  EXPECT_EQ(Quaternion::SlerpWithSpins(p, q, 0.5f, 1), half);
}

TEST(QuaternionTest, SquadArgumentOrder) {
  const Quaternion p = Quaternion::IDENTITY;
  const Quaternion q = Quaternion::FromAxisAngle(1.2f, {0.0f, 1.0f, 0.0f});
  const Quaternion a = Quaternion::FromAxisAngle(0.3f, {0.0f, 0.6f, 0.8f});
  const Quaternion b = Quaternion::FromAxisAngle(0.9f, {0.0f, 0.8f, 0.6f});
  const SquadQuadrangle corners{.P = p, .A = a, .B = b, .Q = q};
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
    const Quaternion expected =
        Quaternion::Slerp(Quaternion::SlerpExtraSpins(p, q, t, 1),
                          Quaternion::SlerpExtraSpins(a, b, t, 1), 2.0f * t * (1.0f - t));
    EXPECT_EQ(Quaternion::Squad(corners, t, 1), expected) << t;
  }
  // The ends are the keys.
  ExpectQuaternion(p, Quaternion::Squad(corners, 0.0f, 0));
  ExpectQuaternion(q, Quaternion::Squad(corners, 1.0f, 0), 1e-6f);
}

TEST(QuaternionTest, SquadMidpointWorkedByHand) {
  // Keys and control points about one axis, so every slerp is a plain blend of half angles:
  // P = 0, A = 0.2, B = 0.6, Q = 1 (rotations 0, 0.4, 1.2, 2). At t = 0.5: outer slerp 0.5,
  // inner 0.4, weight 2t(1 - t) = 0.5, half angle 0.45, a rotation by 0.9.
  const Vector3f axis{0.0f, 0.0f, 1.0f};
  const SquadQuadrangle corners{.P = Quaternion::FromAxisAngle(0.0f, axis),
                                .A = Quaternion::FromAxisAngle(0.4f, axis),
                                .B = Quaternion::FromAxisAngle(1.2f, axis),
                                .Q = Quaternion::FromAxisAngle(2.0f, axis)};
  ExpectQuaternion(Quaternion::FromAxisAngle(0.9f, axis), Quaternion::Squad(corners, 0.5f, 0), 1e-6f);
  // At t = 0.25: outer half angle 0.25, inner 0.2 + 0.25 * 0.4 = 0.3, weight 0.375:
  // 0.25 + 0.375 * 0.05 = 0.26875, a rotation by 0.5375. With A and B in the key places
  // (the other argument order) it would be 0.05 + 0.375 * 0.65 = 0.29375.
  ExpectQuaternion(Quaternion::FromAxisAngle(0.5375f, axis), Quaternion::Squad(corners, 0.25f, 0),
                   1e-6f);
}

}  // namespace
}  // namespace zel
