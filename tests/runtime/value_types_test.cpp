/*
 * Exercises the small value types: Vector2C arithmetic and equality, Matrix2x3C as a row-vector
 * transform built from scale, rotation and translation, Box2C ordering and clipping, and plain
 * construction and comparison of ColorC and Vector3C. The scale and translation helpers start from
 * a default, all-zero matrix and rely on the setter to fill in whatever the transform needs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/box2.h"
#include "runtime/color.h"
#include "runtime/matrix2x3.h"
#include "runtime/vector2.h"
#include "runtime/vector3.h"

namespace {

constexpr float PI = 3.14159265358979f;

// Compares component by component within 1e-6, for results that pass through sine and cosine,
// where exact equality would fail.
void expect_near(const Vector2C& actual, const Vector2C& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
}

Matrix2x3C scale(float x, float y) {
  Matrix2x3C m;
  m.set_scale(Vector2C(x, y));
  return m;
}

Matrix2x3C translation(float x, float y) {
  Matrix2x3C m;
  m.set_translation(Vector2C(x, y));
  return m;
}

TEST(Vector2, Arithmetic) {
  EXPECT_EQ(Vector2C(), Vector2C(0, 0));
  EXPECT_EQ(Vector2C(1, 2) + Vector2C(3, -4), Vector2C(4, -2));
  EXPECT_EQ(-Vector2C(1, -2), Vector2C(-1, 2));
  EXPECT_EQ(Vector2C(1, -2) * 3.0f, Vector2C(3, -6));
  EXPECT_FALSE(Vector2C(1, 2) == Vector2C(1, 3));
}

// A default matrix sends every point to the origin, so it is not the identity; set_identity has to
// be called first.
TEST(Matrix2x3, DefaultIsAllZeros) {
  Vector2C p(3, 4);
  p *= Matrix2x3C();
  EXPECT_EQ(p, Vector2C(0, 0));
  Matrix2x3C m;
  m.set_identity();
  EXPECT_EQ(Matrix2x3C::transform(m, Vector2C(3, 4)), Vector2C(3, 4));
}

TEST(Matrix2x3, RotationIsCounterClockwiseForRowVectors) {
  Matrix2x3C m;
  m.set_rotation(PI / 2);
  expect_near(Matrix2x3C::transform(m, Vector2C(1, 0)), Vector2C(0, 1));
  expect_near(Matrix2x3C::transform(m, Vector2C(0, 1)), Vector2C(-1, 0));
  EXPECT_EQ(m.row[2], Vector2C(0, 0));
}

TEST(Matrix2x3, LeftOperandAppliesFirst) {
  // Scaling first takes (1, 1) to (2, 2) and then to (12, 2), while translating first gives (11,
  // 1) and then (22, 2): in a product, the left factor acts first.
  EXPECT_EQ(Matrix2x3C::transform(scale(2, 2) * translation(10, 0), Vector2C(1, 1)), Vector2C(12, 2));
  EXPECT_EQ(Matrix2x3C::transform(translation(10, 0) * scale(2, 2), Vector2C(1, 1)), Vector2C(22, 2));
  // Non-uniform scale, rotation and translation composed, against applying them one by one.
  Matrix2x3C rotation;
  rotation.set_rotation(0.3f);
  // The composed product must match applying each factor in turn with *=, up to rounding.
  const Matrix2x3C all = scale(2, 3) * rotation * translation(-5, 7);
  Vector2C step(1.5f, -2.0f);
  step *= scale(2, 3);
  step *= rotation;
  step *= translation(-5, 7);
  expect_near(Matrix2x3C::transform(all, Vector2C(1.5f, -2.0f)), step);
}

TEST(Box2, NormalizeSwapsPerAxis) {
  const Box2C box = Box2C(Vector2C(5, 1), Vector2C(1, 4)).normalize();
  EXPECT_EQ(box.min, Vector2C(1, 1));
  EXPECT_EQ(box.max, Vector2C(5, 4));
}

TEST(Box2, IntersectCollapsesOntoTheNearerEdge) {
  const struct {
    Box2C box, clip, expected;
  } cases[] = {
      {{{0, 0}, {10, 10}}, {{20, 20}, {30, 30}}, {{20, 20}, {20, 20}}},
      {{{0, 0}, {10, 10}}, {{5, -5}, {8, 5}}, {{5, 0}, {8, 5}}},
      {{{10, 10}, {0, 0}}, {{2, 2}, {4, 4}}, {{2, 2}, {4, 4}}},       // normalised first
      {{{40, 0}, {50, 10}}, {{0, 0}, {30, 30}}, {{30, 0}, {30, 10}}},  // right of the clip
      {{{1, 1}, {2, 2}}, {{0, 0}, {30, 30}}, {{1, 1}, {2, 2}}},        // inside
  };
  for (const auto& c : cases) {
    // A box outside the clip is clamped into it on each axis, so x from 40 to 50 against a clip
    // ending at 30 becomes the line x = 30.
    const Box2C r = c.box.intersect(c.clip);
    EXPECT_EQ(r.min, c.expected.min);
    EXPECT_EQ(r.max, c.expected.max);
  }
}

TEST(ValueTypes, ColorAndVector3) {
  const ColorC c(0.1f, 0.2f, 0.3f, 1.0f);
  ColorC d = c;
  EXPECT_EQ(d.r, 0.1f);
  EXPECT_EQ(d.a, 1.0f);
  EXPECT_TRUE(Vector3C(1, 2, 3) == Vector3C(1, 2, 3));
  EXPECT_FALSE(Vector3C(1, 2, 3) == Vector3C(1, 2, 4));
}

}  // namespace
