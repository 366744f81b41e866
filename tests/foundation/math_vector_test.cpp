/*
 * Tests the single-precision math constants, Vector3f arithmetic, how division and normalisation
 * handle zero and short vectors, NormalizedCross, and building a plane from three points.
 * Normalize and NormalizeWithTolerance are checked both on their returned length and on what they
 * leave in the vector.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/foundation/math_constants.h"
#include "engine/foundation/plane.h"
#include "engine/foundation/vector3f.h"

namespace zel {
namespace {

void ExpectVector3(const Vector3f& expected, const Vector3f& actual, float tolerance = 0.0f) {
  EXPECT_NEAR(expected.X, actual.X, tolerance);
  EXPECT_NEAR(expected.Y, actual.Y, tolerance);
  EXPECT_NEAR(expected.Z, actual.Z, tolerance);
}

TEST(MathConstantsTest, AreTheSinglePrecisionValues) {
  // Compares bit patterns, so Pi must be exactly the float nearest pi.
  EXPECT_EQ(std::bit_cast<uint32_t>(Pi()), std::bit_cast<uint32_t>(3.14159274f));
  EXPECT_EQ(HalfPi(), 1.57079637f);
  EXPECT_EQ(DegreesToRadians(), Pi() * (1.0f / 180.0f));
  EXPECT_EQ(RadiansToDegrees(), 180.0f / Pi());
  // EPSILON is the float machine epsilon and MAX the largest finite float.
  EXPECT_EQ(EPSILON, 1.1920929e-7f);
  EXPECT_EQ(MAX, 3.4028235e38f);
}

TEST(Vector3fTest, Arithmetic) {
  const Vector3f a{1.0f, 2.0f, 3.0f};
  const Vector3f b{-4.0f, 0.5f, 2.0f};
  ExpectVector3({-3.0f, 2.5f, 5.0f}, Vector3f::Add(a, b));
  ExpectVector3({5.0f, 1.5f, 1.0f}, Vector3f::Subtract(a, b));
  ExpectVector3({2.0f, 4.0f, 6.0f}, Vector3f::Scale(a, 2.0f));
  ExpectVector3({0.5f, 1.0f, 1.5f}, Vector3f::Divide(a, 2.0f));
  EXPECT_EQ(Vector3f::Dot(a, b), -4.0f + 1.0f + 6.0f);
  // (2 * 2 - 3 * 0.5, 3 * -4 - 1 * 2, 1 * 0.5 - 2 * -4) = (2.5, -14, 8.5).
  ExpectVector3({2.5f, -14.0f, 8.5f}, Vector3f::Cross(a, b));
}

TEST(Vector3fTest, DivideByZeroGivesMax) {
  // Division by zero gives MAX in every component, whatever the numerator's sign, even a zero
  // numerator.
  ExpectVector3({MAX, MAX, MAX}, Vector3f::Divide({1.0f, -2.0f, 0.0f}, 0.0f));
  Vector3f v{0.0f, 0.0f, 0.0f};
  Vector3f::DivideInPlace(v, 0.0f);
  ExpectVector3({MAX, MAX, MAX}, v);
  Vector3f w{3.0f, 6.0f, 9.0f};
  Vector3f::DivideInPlace(w, 3.0f);
  ExpectVector3({1.0f, 2.0f, 3.0f}, w, 1e-6f);
}

struct NormalizeCase {
  Vector3f input;
  float length;
  Vector3f result;
};

TEST(Vector3fTest, NormalizeTable) {
  const NormalizeCase cases[] = {
      {{3.0f, 0.0f, 4.0f}, 5.0f, {0.6f, 0.0f, 0.8f}},
      {{0.0f, -2.0f, 0.0f}, 2.0f, {0.0f, -1.0f, 0.0f}},
      {{1e-8f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}},
      {{0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}},
      // Just above EPSILON still normalises.
      {{2e-7f, 0.0f, 0.0f}, 2e-7f, {1.0f, 0.0f, 0.0f}},
  };
  for (const NormalizeCase& c : cases) {
    Vector3f v = c.input;
    // Normalize returns the length before scaling; a vector too short to normalise returns 0 and
    // is set to zero.
    EXPECT_FLOAT_EQ(Vector3f::Normalize(v), c.length);
    ExpectVector3(c.result, v, 1e-6f);
  }
}

TEST(Vector3fTest, NormalizeWithToleranceLeavesShortVectors) {
  Vector3f v{1e-8f, 0.0f, 0.0f};
  // Unlike Normalize, a vector below the tolerance is left unchanged rather than zeroed.
  EXPECT_EQ(Vector3f::NormalizeWithTolerance(v, 1e-6f), 0.0f);
  EXPECT_EQ(v, Vector3f(1e-8f, 0.0f, 0.0f));

  Vector3f w{0.0f, 3.0f, 4.0f};
  EXPECT_FLOAT_EQ(Vector3f::NormalizeWithTolerance(w, 1e-6f), 5.0f);
  ExpectVector3({0.0f, 0.6f, 0.8f}, w, 1e-6f);

  // A negative tolerance must not divide the zero vector by its length.
  Vector3f zero;
  EXPECT_EQ(Vector3f::NormalizeWithTolerance(zero, -1.0f), 0.0f);
  EXPECT_EQ(zero, Vector3f::ZERO);
}

TEST(Vector3fTest, NormalizedCross) {
  ExpectVector3({0.0f, 0.0f, 1.0f},
                Vector3f::NormalizedCross({2.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}));
  // Parallel inputs or a zero input give the zero vector instead of dividing by a zero length.
  ExpectVector3(Vector3f::ZERO, Vector3f::NormalizedCross({1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 6.0f}));
  ExpectVector3(Vector3f::ZERO, Vector3f::NormalizedCross(Vector3f::ZERO, {0.0f, 1.0f, 0.0f}));
}

TEST(PlaneTest, FromPoints) {
  // The normal is the right-handed cross product of the edges from the first point, and the
  // constant is Normal dot point, here (0, 0, 1) . (0, 0, 2) = 2.
  const Plane plane = Plane::FromPoints({0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 2.0f});
  ExpectVector3({0.0f, 0.0f, 1.0f}, plane.Normal);
  EXPECT_EQ(plane.Constant, 2.0f);

  // Reversed winding flips the normal and the constant.
  const Plane flipped = Plane::FromPoints({0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 2.0f}, {1.0f, 0.0f, 2.0f});
  ExpectVector3({0.0f, 0.0f, -1.0f}, flipped.Normal);
  EXPECT_EQ(flipped.Constant, -2.0f);

  // Collinear points give no normal, so both the normal and the constant come back as zero.
  const Plane degenerate = Plane::FromPoints({1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}, {3.0f, 3.0f, 3.0f});
  EXPECT_EQ(degenerate.Normal, Vector3f::ZERO);
  EXPECT_EQ(degenerate.Constant, 0.0f);
}

}  // namespace
}  // namespace zel
