/*
 * Checks the bounding-sphere helpers against hand-worked values: building a sphere from points,
 * moving it by a rotation, translation and scale, merging two spheres into one that holds both,
 * and testing a ray against a sphere. Merge writes its result into its second argument, so each
 * case merges into a copy and then checks that the result contains both inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/bounding_sphere.h"
#include "engine/foundation/math_constants.h"
#include "engine/foundation/matrix3f.h"

namespace zel {
namespace {

// Compares the centre coordinate by coordinate and then the radius; a tolerance of 0 demands
// bit-exact results.
void ExpectSphere(const Sphere& expected, const Sphere& actual, float tolerance = 1e-6f) {
  EXPECT_NEAR(expected.Centre.X, actual.Centre.X, tolerance);
  EXPECT_NEAR(expected.Centre.Y, actual.Centre.Y, tolerance);
  EXPECT_NEAR(expected.Centre.Z, actual.Centre.Z, tolerance);
  EXPECT_NEAR(expected.Radius, actual.Radius, tolerance);
}

// The inner sphere fits when the centre distance plus its radius stays within the outer radius,
// with a relative and an absolute slack of 1e-6 so that float rounding in a merge does not fail
// the check.
bool Contains(const Sphere& outer, const Sphere& inner) {
  const float distance = Vector3f::Length(Vector3f::Subtract(inner.Centre, outer.Centre));
  return distance + inner.Radius <= outer.Radius * (1.0f + 1e-6f) + 1e-6f;
}

TEST(SphereTest, FromPoints) {
  const Vector3f one[] = {{1.0f, 2.0f, 3.0f}};
  ExpectSphere({{1.0f, 2.0f, 3.0f}, 0.0f}, Sphere::FromPoints(one, 1), 0.0f);

  const Vector3f two[] = {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}};
  // The midpoint of the two points, with half their distance as radius.
  ExpectSphere({{1.0f, 0.0f, 0.0f}, 1.0f}, Sphere::FromPoints(two, 2), 0.0f);

  // The box centre, not the smallest sphere: (0,0,0), (4,0,0), (0,2,0) gives centre (2,1,0)
  // and radius sqrt(5).
  const Vector3f three[] = {{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}};
  ExpectSphere({{2.0f, 1.0f, 0.0f}, std::sqrt(5.0f)}, Sphere::FromPoints(three, 3));

  // A zero or negative count, or null points, give a value-initialised sphere.
  ExpectSphere({}, Sphere::FromPoints(three, 0), 0.0f);
  ExpectSphere({}, Sphere::FromPoints(three, -3), 0.0f);
  ExpectSphere({}, Sphere::FromPoints(nullptr, 4), 0.0f);
}

TEST(SphereTest, Transform) {
  const Sphere s{{1.0f, 0.0f, 0.0f}, 2.0f};
  const Matrix3f quarter = Matrix3f::FromAxisAngle({0.0f, 0.0f, 1.0f}, HalfPi());
  // The centre (1,0,0) turned a quarter about z is (0,1,0), scaled by 3 is (0,3,0), and plus
  // (10,20,30) is (10,23,30); the radius is 2 × 3.
  ExpectSphere({{10.0f, 23.0f, 30.0f}, 6.0f},
               Sphere::Transform(s, quarter, {10.0f, 20.0f, 30.0f}, 3.0f));
  // A scale of 0 leaves only the translation and a zero radius.
  ExpectSphere({{5.0f, 6.0f, 7.0f}, 0.0f},
               Sphere::Transform(s, Matrix3f::IDENTITY, {5.0f, 6.0f, 7.0f}, 0.0f), 0.0f);
}

struct MergeCase {
  const char* name;
  Sphere a;
  Sphere b;
  Sphere expected;
};

TEST(SphereTest, MergeTable) {
  // For "unequal", the distance is 6, so the radius is (6 + 1 + 3) / 2 = 5, and the centre is
  // halfway between a's far point (0,-1,0) and b's far point (0,9,0).
  const MergeCase cases[] = {
      {"equal", {{1.0f, 2.0f, 3.0f}, 2.0f}, {{1.0f, 2.0f, 3.0f}, 2.0f}, {{1.0f, 2.0f, 3.0f}, 2.0f}},
      {"apart", {{0.0f, 0.0f, 0.0f}, 1.0f}, {{4.0f, 0.0f, 0.0f}, 1.0f}, {{2.0f, 0.0f, 0.0f}, 3.0f}},
      {"a holds b", {{0.0f, 0.0f, 0.0f}, 5.0f}, {{1.0f, 1.0f, 0.0f}, 1.0f}, {{0.0f, 0.0f, 0.0f}, 5.0f}},
      {"b holds a", {{1.0f, 1.0f, 0.0f}, 1.0f}, {{0.0f, 0.0f, 0.0f}, 5.0f}, {{0.0f, 0.0f, 0.0f}, 5.0f}},
      {"touching inside", {{0.0f, 0.0f, 0.0f}, 3.0f}, {{2.0f, 0.0f, 0.0f}, 1.0f}, {{0.0f, 0.0f, 0.0f}, 3.0f}},
      {"unequal", {{0.0f, 0.0f, 0.0f}, 1.0f}, {{0.0f, 6.0f, 0.0f}, 3.0f}, {{0.0f, 4.0f, 0.0f}, 5.0f}},
      {"zero radii", {{0.0f, 0.0f, 0.0f}, 0.0f}, {{0.0f, 0.0f, 2.0f}, 0.0f}, {{0.0f, 0.0f, 1.0f}, 1.0f}},
      {"same point", {{1.0f, 1.0f, 1.0f}, 0.0f}, {{1.0f, 1.0f, 1.0f}, 0.0f}, {{1.0f, 1.0f, 1.0f}, 0.0f}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sphere b = c.b;
    Sphere::Merge(c.a, b);
    ExpectSphere(c.expected, b);
    EXPECT_TRUE(Contains(b, c.a));
    EXPECT_TRUE(Contains(b, c.b));
  }
}

TEST(SphereTest, MergeOfNearlyConcentricSpheresKeepsBsCentre) {
  // Centres closer than 1e-6 but radii equal: not contained by the test, centre stays b's.
  const Sphere a{{0.0f, 0.0f, 0.0f}, 1.0f};
  Sphere b{{5e-7f, 0.0f, 0.0f}, 1.0f};
  Sphere::Merge(a, b);
  // Exact equality: the centre is not moved at all, while the radius takes half of the distance
  // plus both radii.
  EXPECT_EQ(b.Centre.X, 5e-7f);
  EXPECT_FLOAT_EQ(b.Radius, (5e-7f + 2.0f) / 2.0f);
}

struct RayCase {
  const char* name;
  Vector3f direction;
  Vector3f origin;
  bool hit;
};

TEST(SphereTest, RayTable) {
  const Sphere s{{0.0f, 0.0f, 0.0f}, 1.0f};
  // Makes the diagonal directions unit length.
  const float r = std::sqrt(0.5f);
  const RayCase cases[] = {
      {"inside, any way", {0.0f, 0.0f, -1.0f}, {0.2f, 0.3f, 0.1f}, true},
      {"inside, other way", {r, r, 0.0f}, {0.2f, 0.3f, 0.1f}, true},
      {"on the surface, pointing away", {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true},
      {"outside, towards", {-1.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, true},
      {"outside, away", {1.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, false},
      {"outside, grazing", {-1.0f, 0.0f, 0.0f}, {5.0f, 1.0f, 0.0f}, true},
      {"outside, passing by", {-1.0f, 0.0f, 0.0f}, {5.0f, 1.01f, 0.0f}, false},
      {"outside, sideways", {0.0f, 1.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, false},
      {"outside, diagonal hit", {-r, -r, 0.0f}, {2.0f, 2.0f, 0.0f}, true},
  };
  for (const RayCase& c : cases) {
    // Rays start outside or inside. From outside, only a forward direction counts: "outside, away"
    // misses even though its line crosses the sphere, and a ray at distance exactly 1 grazes and
    // counts as a hit.
    EXPECT_EQ(TestRaySphere(s, c.direction, c.origin), c.hit) << c.name;
  }
  // A point sphere is hit only by rays that pass through the point.
  const Sphere point{{0.0f, 0.0f, 0.0f}, 0.0f};
  // A zero radius still counts an exact pass as a hit.
  EXPECT_TRUE(TestRaySphere(point, {-1.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(TestRaySphere(point, {-1.0f, 0.0f, 0.0f}, {3.0f, 0.1f, 0.0f}));
}

}  // namespace
}  // namespace zel
