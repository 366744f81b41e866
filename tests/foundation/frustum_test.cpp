/*
 * Checks the frustum record's default fields and the terms Update derives from them. Then it
 * checks TestFrustumBox against hand-placed boxes, a thin rod that only an edge-edge axis
 * separates, and 4000 random oriented boxes. The random boxes are compared with a slow reference.
 * It projects the eight corners of both shapes onto the same 26 candidate axes and keeps the
 * largest gap, where a negative gap means overlap. Cases within 0.001 of touching are skipped, so
 * float rounding never decides an answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/foundation/box3.h"
#include "engine/foundation/frustum.h"
#include "engine/foundation/matrix3f.h"

namespace zel {
namespace {

using V = Vector3f;

// Sets only the centre and the half-extents. Axis stays at Box3's defaults, which the axis-aligned
// cases treat as the world axes.
Box3 AxisBox(const Vector3f& centre, float ex, float ey, float ez) {
  Box3 box;
  box.Centre = centre;
  box.Extent[0] = ex;
  box.Extent[1] = ey;
  box.Extent[2] = ez;
  return box;
}

TEST(FrustumTest, DefaultRecordAndUpdate) {
  Frustum f;
  EXPECT_EQ(f.Origin, V(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(f.Left, V(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(f.Up, V(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(f.Direction, V(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(f.LeftBound, 1.0f);
  EXPECT_EQ(f.UpBound, 1.0f);
  EXPECT_EQ(f.Near, 1.0f);
  EXPECT_EQ(f.Far, 2.0f);
  // In these checks, Ratio equals Far over Near: 2 / 1 by default, and 10 / 0.5 = 20 after Update.
  EXPECT_EQ(f.Ratio, 2.0f);
  // In both checks each term equals -2 × Far × its bound: -2·2·1 = -4 by default, then -2·10·0.5 =
  // -10 and -2·10·0.25 = -5.
  EXPECT_EQ(f.LeftTerm, -4.0f);
  EXPECT_EQ(f.UpTerm, -4.0f);

  f.LeftBound = 0.5f;
  f.UpBound = 0.25f;
  f.Near = 0.5f;
  f.Far = 10.0f;
  f.Update();
  EXPECT_EQ(f.Ratio, 20.0f);
  EXPECT_EQ(f.LeftTerm, -10.0f);
  EXPECT_EQ(f.UpTerm, -5.0f);
}

struct BoxCase {
  const char* name;
  Box3 box;
  bool intersects;
};

TEST(FrustumTest, AxisAlignedBoxes) {
  // Default frustum: near square |x|, |y| <= 1 at z = 1, far square |x|, |y| <= 2 at z = 2.
  const BoxCase cases[] = {
      {"centred between the planes", AxisBox({0.0f, 0.0f, 1.5f}, 0.5f, 0.5f, 0.5f), true},
      {"behind the eye", AxisBox({0.0f, 0.0f, -3.0f}, 0.5f, 0.5f, 0.5f), false},
      {"between eye and near plane", AxisBox({0.0f, 0.0f, 0.5f}, 0.2f, 0.2f, 0.2f), false},
      {"touching the far plane", AxisBox({0.0f, 0.0f, 2.5f}, 0.5f, 0.5f, 0.5f), true},
      {"just beyond the far plane", AxisBox({0.0f, 0.0f, 2.501f}, 0.5f, 0.5f, 0.5f), false},
      {"touching the near plane", AxisBox({0.0f, 0.0f, 0.5f}, 0.5f, 0.5f, 0.5f), true},
      {"holding the whole frustum", AxisBox({0.0f, 0.0f, 0.0f}, 10.0f, 10.0f, 10.0f), true},
      {"inside the frustum", AxisBox({0.5f, -0.5f, 1.5f}, 0.1f, 0.1f, 0.1f), true},
      // Outside the x = z side face near the apex, yet within the near-far slab and within the
      // frustum's x and y extents: only the side normal separates.
      {"beside the apex", AxisBox({1.7f, 0.0f, 1.2f}, 0.2f, 0.2f, 0.2f), false},
      {"beside the apex, other side", AxisBox({0.0f, -1.7f, 1.2f}, 0.2f, 0.2f, 0.2f), false},
      {"across a side face", AxisBox({1.5f, 0.0f, 1.5f}, 0.2f, 0.2f, 0.2f), true},
      {"a flat box", AxisBox({0.0f, 0.0f, 1.5f}, 3.0f, 3.0f, 0.0f), true},
  };
  const Frustum frustum;
  // Touching counts as intersecting. A box with centre 2.5 and extent 0.5 reaches exactly z = 2,
  // while centre 2.501 leaves a gap of 0.001. "Beside the apex" spans x 1.5 to 1.9 but only z 1.0
  // to 1.4, so x > z everywhere in it.
  for (const BoxCase& c : cases) EXPECT_EQ(TestFrustumBox(frustum, c.box), c.intersects) << c.name;
}

TEST(FrustumTest, EdgeCrossProductSeparates) {
  // A thin rod crossing diagonally past the corner edge (1, 1, 1) of the frustum: no face normal
  // of either shape separates them, only an edge-edge cross product.
  Box3 rod;
  // The rod runs along (k, -k, 0), 6 long and 0.02 thick. The corner edge passes (1.5, 1.5) at z =
  // 1.5, where x + y = 3.0. At centre x + y = 3.2 the rod clears that edge by about 0.2/√2 − 0.01
  // ≈ 0.13.
  const float k = std::sqrt(0.5f);
  rod.Centre = {1.6f, 1.6f, 1.5f};
  rod.Axis[0] = {k, -k, 0.0f};
  rod.Axis[1] = {k, k, 0.0f};
  rod.Axis[2] = {0.0f, 0.0f, 1.0f};
  rod.Extent[0] = 3.0f;
  rod.Extent[1] = 0.01f;
  rod.Extent[2] = 0.01f;
  const Frustum frustum;
  EXPECT_FALSE(TestFrustumBox(frustum, rod));
  // Now x + y = 2.9, which is on the inner side of the corner edge.
  rod.Centre = {1.45f, 1.45f, 1.5f};  // now through the frustum's corner region
  EXPECT_TRUE(TestFrustumBox(frustum, rod));
}

// Reference: the same 26 axes, with both intervals found by projecting the corners.
struct Corners {
  Vector3f p[8];
};

// Near corners come first, then far corners. A far corner is its near corner scaled by Far/Near
// about the origin, because the side faces are planes through the origin.
Corners FrustumCorners(const Frustum& f) {
  Corners c;
  int k = 0;
  for (float scale : {1.0f, f.Far / f.Near}) {
    for (float sl : {-1.0f, 1.0f}) {
      for (float su : {-1.0f, 1.0f}) {
        const V near_point = V::Add(V::Add(V::Scale(f.Direction, f.Near), V::Scale(f.Left, sl * f.LeftBound)),
                                    V::Scale(f.Up, su * f.UpBound));
        c.p[k++] = V::Add(f.Origin, V::Scale(near_point, scale));
      }
    }
  }
  return c;
}

Corners BoxCorners(const Box3& b) {
  Corners c;
  int k = 0;
  for (float s0 : {-1.0f, 1.0f}) {
    for (float s1 : {-1.0f, 1.0f}) {
      for (float s2 : {-1.0f, 1.0f}) {
        c.p[k++] = V::Add(V::Add(V::Add(b.Centre, V::Scale(b.Axis[0], s0 * b.Extent[0])),
                                 V::Scale(b.Axis[1], s1 * b.Extent[1])),
                          V::Scale(b.Axis[2], s2 * b.Extent[2]));
      }
    }
  }
  return c;
}

// Smallest gap between the projected intervals over all axes (positive: separated), measured on
// unit axes so it can be compared with a margin.
double ReferenceGap(const Frustum& f, const Box3& b) {
  const Corners fc = FrustumCorners(f);
  const Corners bc = BoxCorners(b);
  V axes[26];
  int n = 0;
  axes[n++] = f.Direction;
  // Near·Left − LeftBound·Direction is perpendicular both to Up and to the corner ray
  // Near·Direction + LeftBound·Left, so it is a side-face normal. Flipping the sign of LeftBound
  // gives the opposite face, and Up gives the other pair.
  axes[n++] = V::Subtract(V::Scale(f.Left, f.Near), V::Scale(f.Direction, f.LeftBound));
  axes[n++] = V::Add(V::Scale(f.Left, f.Near), V::Scale(f.Direction, f.LeftBound));
  axes[n++] = V::Subtract(V::Scale(f.Up, f.Near), V::Scale(f.Direction, f.UpBound));
  axes[n++] = V::Add(V::Scale(f.Up, f.Near), V::Scale(f.Direction, f.UpBound));
  // The three box face normals come next, then the frustum's near and far edges, which run along
  // Left and Up, each crossed with the box axes.
  for (const V& a : b.Axis) axes[n++] = a;
  for (const V& a : b.Axis) {
    axes[n++] = V::Cross(f.Left, a);
    axes[n++] = V::Cross(f.Up, a);
  }
  // The four lateral edges are the corner rays, each crossed with the three box axes: 1 + 4 + 3 +
  // 6 + 12 = 26 axes.
  for (float sl : {-1.0f, 1.0f}) {
    for (float su : {-1.0f, 1.0f}) {
      const V edge = V::Add(V::Add(V::Scale(f.Direction, f.Near), V::Scale(f.Left, sl * f.LeftBound)),
                            V::Scale(f.Up, su * f.UpBound));
      for (const V& a : b.Axis) axes[n++] = V::Cross(edge, a);
    }
  }
  double best = -1e30;
  for (V axis : axes) {
    // Axes that normalize to zero length are skipped, for example Left crossed with a box axis
    // parallel to it. Normalizing the axes makes every gap a true distance.
    if (V::Normalize(axis) == 0.0f) continue;
    double fmin = 1e30, fmax = -1e30, bmin = 1e30, bmax = -1e30;
    for (const V& p : fc.p) {
      const double d = V::Dot(axis, p);
      fmin = std::min(fmin, d);
      fmax = std::max(fmax, d);
    }
    for (const V& p : bc.p) {
      const double d = V::Dot(axis, p);
      bmin = std::min(bmin, d);
      bmax = std::max(bmax, d);
    }
    // On one axis the gap is positive only when the two intervals do not overlap. Taking the
    // maximum means any single separating axis makes the result positive.
    best = std::max(best, std::max(fmin - bmax, bmin - fmax));
  }
  return best;
}

// Small deterministic generator so the cases are the same on every run.
struct Lcg {
  uint32_t state = 12345u;
  float Next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    // state >> 8 keeps the top 24 bits, and dividing by 2^24 gives a value in [0, 1), so Next
    // returns values in [lo, hi).
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  }
};

TEST(FrustumTest, AgreesWithCornerProjectionsOnRandomBoxes) {
  Frustum f;
  f.Origin = {1.0f, -2.0f, 0.5f};
  // The axis (0.48, 0.6, 0.64) has length 1, since 0.2304 + 0.36 + 0.4096 = 1. One rotation is
  // applied to all three basis vectors, so Left, Up and Direction stay orthonormal.
  const Matrix3f turn = Matrix3f::FromAxisAngle({0.48f, 0.6f, 0.64f}, 0.9f);
  f.Left = Matrix3f::Transform(turn, {1.0f, 0.0f, 0.0f});
  f.Up = Matrix3f::Transform(turn, {0.0f, 1.0f, 0.0f});
  f.Direction = Matrix3f::Transform(turn, {0.0f, 0.0f, 1.0f});
  f.LeftBound = 0.6f;
  f.UpBound = 0.4f;
  f.Near = 0.8f;
  f.Far = 6.0f;
  f.Update();

  Lcg random;
  int intersecting = 0;
  int separated = 0;
  for (int i = 0; i < 4000; ++i) {
    Box3 box;
    // Depth runs from -2 to 8, which goes behind the origin and past Far = 6. With an offset of ±4
    // on each axis added, both answers come up often.
    const V along = V::Scale(f.Direction, random.Next(-2.0f, 8.0f));
    box.Centre = V::Add(V::Add(f.Origin, along),
                        {random.Next(-4.0f, 4.0f), random.Next(-4.0f, 4.0f), random.Next(-4.0f, 4.0f)});
    V axis{random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f)};
    // A random axis can be all zeros, and a zero axis has no direction to rotate about, so it is
    // replaced with x.
    if (V::Normalize(axis) == 0.0f) axis = {1.0f, 0.0f, 0.0f};
    const Matrix3f r = Matrix3f::FromAxisAngle(axis, random.Next(0.0f, 3.0f));
    box.Axis[0] = Matrix3f::Transform(r, {1.0f, 0.0f, 0.0f});
    box.Axis[1] = Matrix3f::Transform(r, {0.0f, 1.0f, 0.0f});
    box.Axis[2] = Matrix3f::Transform(r, {0.0f, 0.0f, 1.0f});
    // Extents near 0 produce nearly flat boxes, which the separating-axis test must also handle.
    for (float& e : box.Extent) e = random.Next(0.0f, 1.5f);
    const double gap = ReferenceGap(f, box);
    if (std::fabs(gap) < 1e-3) continue;  // too close to touching to call
    const bool expected = gap < 0.0;
    EXPECT_EQ(TestFrustumBox(f, box), expected) << "case " << i << " gap " << gap;
    (expected ? intersecting : separated)++;
  }
  // The sample must exercise both answers.
  EXPECT_GT(intersecting, 200);
  // At least 200 of each answer out of up to 4000 cases, so the agreement is never just one answer
  // given every time.
  EXPECT_GT(separated, 200);
}

}  // namespace
}  // namespace zel
