// The patch families: counts and triangle order at each level, refused levels and patches, the
// tessellated surface against a direct Bernstein evaluation, and seams between patches.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/bezier_cylinder2.h"
#include "engine/surfaces/bezier_cylinder3.h"
#include "engine/surfaces/bezier_rectangle2.h"
#include "engine/surfaces/bezier_rectangle3.h"
#include "engine/surfaces/bezier_triangle2.h"
#include "engine/surfaces/bezier_triangle3.h"
#include "tests/surfaces/bezier_reference.h"

using namespace zel;
using namespace surfaces_test;

namespace {

// Control indices 0 to n - 1 in order, so each patch reads the net directly; n = 4 gives {0, 1, 2,
// 3}.
std::vector<int32_t> Identity(int32_t n) {
  std::vector<int32_t> indices(static_cast<size_t>(n));
  std::iota(indices.begin(), indices.end(), 0);
  return indices;
}

// The counts test expects GetPatchType to return these values: TRIANGLE 0, RECTANGLE 1, CYLINDER
// 2.
enum Family { TRIANGLE, RECTANGLE, CYLINDER };

// One entry per concrete patch class. control_points is the number of indices its constructor
// takes: (d+1)(d+2)/2 for triangles, (d+1)^2 for rectangles and 2(d+1) for cylinders.
struct Kind {
  const char* name;
  Family family;
  int degree;
  int control_points;
  std::function<Pointer<BezierPatch>(std::vector<int32_t>)> make;
};

// Built once. The triangle-order test picks entries by position, so reordering this list changes
// which class each of its rows tests.
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"triangle 2", TRIANGLE, 2, 6, [](auto i) { return Pointer<BezierPatch>(new BezierTriangle2(i)); }},
      {"triangle 3", TRIANGLE, 3, 10, [](auto i) { return Pointer<BezierPatch>(new BezierTriangle3(i)); }},
      {"rectangle 2", RECTANGLE, 2, 9, [](auto i) { return Pointer<BezierPatch>(new BezierRectangle2(i)); }},
      {"rectangle 3", RECTANGLE, 3, 16, [](auto i) { return Pointer<BezierPatch>(new BezierRectangle3(i)); }},
      {"cylinder 2", CYLINDER, 2, 6, [](auto i) { return Pointer<BezierPatch>(new BezierCylinder2(i)); }},
      {"cylinder 3", CYLINDER, 3, 8, [](auto i) { return Pointer<BezierPatch>(new BezierCylinder3(i)); }},
  };
  return kinds;
}

// Tessellates into a target sized for the patch; the offsets start at 0.
struct Tessellation {
  // Sized exactly for one patch at the level, so any write beyond the patch's own counts would
  // fail.
  Pointer<TriMesh> target;
  bool ok = false;
  // Passed by reference to Tessellate, which advances them; after one successful call they equal
  // the vertex and triangle counts.
  int32_t vertex_offset = 0;
  int32_t triangle_offset = 0;
};

// The control quantity is positions.size(). A non-null colors or texture pointer both adds that
// container to the target and feeds it to the patch.
Tessellation Tessellate(BezierPatch& patch, int32_t level, const std::vector<Vector3f>& positions,
               bool normals, const ColorRGB* colors = nullptr,
               const Vector2f* texture = nullptr) {
  Tessellation run;
  run.target = MakeTarget(patch.GetVertexQuantity(level), patch.GetTriangleQuantity(level),
                          normals, colors != nullptr, texture != nullptr);
  run.ok = patch.Tessellate(level, positions.data(), colors, texture,
                            static_cast<int32_t>(positions.size()), *run.target,
                            run.vertex_offset, run.triangle_offset);
  return run;
}

// A flat triangle list with three indices per triangle.
std::vector<int32_t> Indices(const TriMesh& mesh) { return mesh.GetIndexContainer()->Elements(); }

// With n = 2^level, a triangle has (n+1)(n+2)/2 vertices and n^2 triangles, so level 3 gives 45
// and 64. A rectangle has (n+1)^2 and 2n^2, so level 2 gives 25 and 32. A cylinder with m =
// 2^cylinder_level has (n+1)(m+1) and 2nm, so level 2 with cylinder level 3 gives 45 and 64.
// Refused levels are expected to report 0 for both counts.
TEST(BezierPatchTest, CountsPerFamilyAndLevel) {
  struct Row {
    Family family;
    int32_t level;
    int32_t cylinder_level;
    int32_t vertices;
    int32_t triangles;
  };
  const Row rows[] = {
      {TRIANGLE, 0, 0, 3, 1},
      {TRIANGLE, 1, 0, 6, 4},
      {TRIANGLE, 3, 0, 45, 64},
      {TRIANGLE, 13, 0, 8193 * 8194 / 2, 1 << 26},
      {RECTANGLE, 0, 0, 4, 2},
      {RECTANGLE, 2, 0, 25, 32},
      {RECTANGLE, 13, 0, 8193 * 8193, 1 << 27},
      {CYLINDER, 0, 0, 4, 2},
      {CYLINDER, 3, 0, 18, 16},
      {CYLINDER, 0, 1, 6, 4},
      {CYLINDER, 2, 3, 45, 64},
      // Refused: beyond the data model, or counts whose bytes pass 32 bits.
      {TRIANGLE, -1, 0, 0, 0},
      {TRIANGLE, 14, 0, 0, 0},
      {TRIANGLE, 16, 0, 0, 0},
      {RECTANGLE, 14, 0, 0, 0},
      {RECTANGLE, 15, 0, 0, 0},
      {RECTANGLE, 31, 0, 0, 0},
      {CYLINDER, 15, 15, 0, 0},
      {CYLINDER, 0, 16, 0, 0},
      {CYLINDER, 0, -1, 0, 0},
      {CYLINDER, 13, 13, 8193 * 8193, 1 << 27},
      {CYLINDER, 14, 13, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "family " << row.family << " level " << row.level
                                    << " cylinder level " << row.cylinder_level);
    for (const Kind& kind : Kinds()) {
      if (kind.family != row.family) continue;
      Pointer<BezierPatch> patch = kind.make(Identity(kind.control_points));
      // Only cylinders carry a cylinder level, so the cast succeeds only for them and the other
      // families ignore that column.
      if (auto* cylinder = static_cast<BezierCylinder*>(Object::CastTo(patch.Get(), BezierCylinder::TYPE))) {
        cylinder->SetCylinderLevel(row.cylinder_level);
      }
      EXPECT_EQ(patch->GetVertexQuantity(row.level), row.vertices) << kind.name;
      EXPECT_EQ(patch->GetTriangleQuantity(row.level), row.triangles) << kind.name;
      EXPECT_EQ(patch->GetPatchType(), static_cast<int32_t>(row.family)) << kind.name;
      EXPECT_EQ(patch->GetDegree(), kind.degree);
      EXPECT_EQ(patch->GetIndexQuantity(), kind.control_points);
    }
  }
}

// Vertices are numbered row by row. In a rectangle or cylinder each cell with lower-left vertex a
// becomes (a, a+1, a+w) and (a+1, a+w+1, a+w), where w is the row length. A triangle's rows shrink
// by one per row: at level 1 they are {0,1,2}, {3,4} and {5}. Connectivity does not depend on
// degree, so any kind of the family serves.
TEST(BezierPatchTest, TriangleListsInTheFamilyOrder) {
  struct Row {
    const char* name;
    int kind;
    int32_t level;
    int32_t cylinder_level;
    std::vector<int32_t> indices;
  };
  const Row rows[] = {
      {"triangle level 0", 0, 0, 0, {0, 1, 2}},
      {"triangle level 1", 1, 1, 0, {0, 1, 3, 1, 4, 3, 1, 2, 4, 3, 4, 5}},
      {"rectangle level 0", 2, 0, 0, {0, 1, 2, 1, 3, 2}},
      {"rectangle level 1", 3, 1, 0,
       {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4, 3, 4, 6, 4, 7, 6, 4, 5, 7, 5, 8, 7}},
      {"cylinder level 0", 4, 0, 0, {0, 1, 2, 1, 3, 2}},
      {"cylinder level 1 across", 5, 0, 1, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}},
      {"cylinder level 1 along", 4, 1, 0, {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Kind& kind = Kinds()[static_cast<size_t>(row.kind)];
    Pointer<BezierPatch> patch = kind.make(Identity(kind.control_points));
    // Safe to cast without checking here, because the family was checked on the same line.
    if (kind.family == CYLINDER) static_cast<BezierCylinder*>(patch.Get())->SetCylinderLevel(row.cylinder_level);
    // Only the index list is checked, so the net's layout of 4 columns need not match the kind.
    Tessellation run = Tessellate(*patch, row.level, CurvedNet(kind.control_points, 4), false);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(Indices(*run.target), row.indices);
    EXPECT_EQ(run.vertex_offset, patch->GetVertexQuantity(row.level));
    EXPECT_EQ(run.triangle_offset, patch->GetTriangleQuantity(row.level));
  }
}

// One target sized for two level-1 patches, with the same offset variables carried from the first
// call into the second.
TEST(BezierPatchTest, ASecondPatchFollowsTheFirstInOneTarget) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    Pointer<BezierPatch> patch = kind.make(Identity(kind.control_points));
    const int32_t v = patch->GetVertexQuantity(1);
    const int32_t t = patch->GetTriangleQuantity(1);
    Pointer<TriMesh> target = MakeTarget(2 * v, 2 * t, true, false, false);
    const std::vector<Vector3f> net = CurvedNet(kind.control_points, 4);
    int32_t vertex_offset = 0;
    int32_t triangle_offset = 0;
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(patch->Tessellate(1, net.data(), nullptr, nullptr, kind.control_points,
                                    *target, vertex_offset, triangle_offset));
    }
    EXPECT_EQ(vertex_offset, 2 * v);
    EXPECT_EQ(triangle_offset, 2 * t);
    const std::vector<int32_t> all = Indices(*target);
    for (int32_t k = 0; k < 3 * t; ++k) {
      // The second triangle list must equal the first shifted by v, so its indices point at the
      // second block of vertices. The same net also gives identical positions.
      EXPECT_EQ(all[static_cast<size_t>(3 * t + k)], all[static_cast<size_t>(k)] + v);
    }
    const std::vector<Vector3f>& p = target->GetVertexContainer()->Elements();
    for (int32_t k = 0; k < v; ++k) EXPECT_EQ(p[static_cast<size_t>(v + k)], p[static_cast<size_t>(k)]);
  }
}

// Parameters of vertex k of the patch at the level.
void Parameters(Family family, int32_t level, int32_t cylinder_level, int32_t k, double& a,
                double& b) {
  // n segments per side. A triangle's row r holds n + 1 - r vertices, so k is reduced row by row.
  // Example: n = 2, k = 4 takes 3 off for row 0, leaving k = 1 in row 1, so a = 0.5 and b = 0.5.
  const int32_t n = 1 << level;
  if (family == TRIANGLE) {
    int32_t row = 0;
    while (k >= n + 1 - row) k -= n + 1 - row++;
    a = static_cast<double>(k) / n;
    b = static_cast<double>(row) / n;
    return;
  }
  // Rectangles and cylinders are row-major with n + 1 vertices per row. A cylinder has
  // 2^cylinder_level rows of segments along b, so level 0 with cylinder level 1 and k = 3 gives a
  // = 1 and b = 0.5.
  const int32_t rows = family == CYLINDER ? 1 << cylinder_level : n;
  a = static_cast<double>(k % (n + 1)) / n;
  b = static_cast<double>(k / (n + 1)) / rows;
}

// Evaluate and Blend below dispatch to the reference at the kind's degree.
SurfacePoint Evaluate(const Kind& kind, const std::vector<Vector3f>& net, double a, double b) {
  if (kind.family == TRIANGLE) return EvaluateTriangle(kind.degree, net, a, b);
  if (kind.family == RECTANGLE) return EvaluateRectangle(kind.degree, net, a, b);
  return EvaluateCylinder(kind.degree, net, a, b);
}

double Blend(const Kind& kind, const std::vector<double>& values, double a, double b) {
  if (kind.family == TRIANGLE) return BlendTriangle(kind.degree, values, a, b);
  if (kind.family == RECTANGLE) return BlendRectangle(kind.degree, values, a, b);
  return BlendCylinder(kind.degree, values, a, b);
}

// Each tessellated vertex is compared with the exact surface at its parameters, for levels 0 to 4,
// and for cylinders also at cylinder level 2. This covers position, normal, the red channel and
// the second texture coordinate.
TEST(BezierPatchTest, EveryVertexLiesOnTheSurfaceWithItsNormal) {
  for (const Kind& kind : Kinds()) {
    for (int32_t cylinder_level : {0, 2}) {
      // Non-cylinders run only once, with cylinder level 0.
      if (kind.family != CYLINDER && cylinder_level != 0) continue;
      for (int32_t level = 0; level <= 4; ++level) {
        SCOPED_TRACE(testing::Message() << kind.name << " level " << level << " cylinder level "
                                        << cylinder_level);
        Pointer<BezierPatch> patch = kind.make(Identity(kind.control_points));
        if (kind.family == CYLINDER) static_cast<BezierCylinder*>(patch.Get())->SetCylinderLevel(cylinder_level);
        // Both branches give degree + 1 columns, so for a cylinder curve A fills the first row of
        // the net and curve B the second.
        const int columns = kind.family == RECTANGLE ? kind.degree + 1 : kind.degree + 1;
        const std::vector<Vector3f> net = CurvedNet(kind.control_points, columns);
        std::vector<ColorRGB> colors;
        std::vector<Vector2f> texture;
        std::vector<double> red, v;
        for (int k = 0; k < kind.control_points; ++k) {
          // Only red and the second texture coordinate vary per control point. The red and v
          // arrays hold the same values in double for Blend.
          colors.emplace_back(0.1f * k, 0.0f, 1.0f);
          texture.emplace_back(0.0f, std::cos(0.5f * k));
          red.push_back(0.1 * k);
          v.push_back(std::cos(0.5 * k));
        }
        Tessellation run = Tessellate(*patch, level, net, true, colors.data(), texture.data());
        ASSERT_TRUE(run.ok);
        const int32_t n = patch->GetVertexQuantity(level);
        for (int32_t k = 0; k < n; ++k) {
          double a = 0, b = 0;
          Parameters(kind.family, level, cylinder_level, k, a, b);
          const SurfacePoint exact = Evaluate(kind, net, a, b);
          const Vector3f& p = *run.target->GetVertexContainer()->At(k);
          // Positions get 1e-4 and normals 1e-3, because the patch works in float while the
          // reference works in double. ASSERT stops at the first vertex that is off.
          ASSERT_NEAR(p.X, exact.position.X, 1e-4) << "vertex " << k;
          ASSERT_NEAR(p.Y, exact.position.Y, 1e-4) << "vertex " << k;
          ASSERT_NEAR(p.Z, exact.position.Z, 1e-4) << "vertex " << k;
          const Vector3f& normal = *run.target->GetNormalContainer()->At(k);
          ASSERT_NEAR(normal.X, exact.normal.X, 1e-3) << "vertex " << k;
          ASSERT_NEAR(normal.Y, exact.normal.Y, 1e-3) << "vertex " << k;
          ASSERT_NEAR(normal.Z, exact.normal.Z, 1e-3) << "vertex " << k;
          ASSERT_NEAR(run.target->GetColorContainer()->At(k)->R, Blend(kind, red, a, b), 1e-4);
          ASSERT_NEAR(run.target->GetTextureContainer(0)->At(k)->Y, Blend(kind, v, a, b), 1e-4);
        }
      }
    }
  }
}

// With control points on a unit grid in the plane z = 0, the surface is planar and its parameters
// map linearly. x = degree * a, and y = degree * b, except for a cylinder, where curve A lies at y
// = 0 and curve B at y = 1, so y = b. du × dv then points along +z, and that normal is compared
// exactly.
TEST(BezierPatchTest, AFlatNetGivesAnEvenGridFacingUp) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const int columns = kind.family == CYLINDER ? kind.degree + 1 : kind.degree + 1;
    std::vector<Vector3f> net;
    for (int k = 0; k < kind.control_points; ++k) {
      if (kind.family == TRIANGLE) {
        // Same row reduction as Parameters, with degree + 1 - row points per row; degree 2 and k =
        // 3 give (0, 1, 0).
        int row = 0, c = k;
        while (c >= kind.degree + 1 - row) c -= kind.degree + 1 - row++;
        net.emplace_back(static_cast<float>(c), static_cast<float>(row), 0.0f);
      } else {
        net.emplace_back(static_cast<float>(k % columns), static_cast<float>(k / columns), 0.0f);
      }
    }
    Pointer<BezierPatch> patch = kind.make(Identity(kind.control_points));
    // The cylinder level is not set here, and Parameters is given 0, so the test expects a new
    // cylinder to tessellate at cylinder level 0.
    Tessellation run = Tessellate(*patch, 2, net, true);
    ASSERT_TRUE(run.ok);
    const float span = static_cast<float>(kind.degree);
    for (int32_t k = 0; k < patch->GetVertexQuantity(2); ++k) {
      double a = 0, b = 0;
      Parameters(kind.family, 2, 0, k, a, b);
      const Vector3f& p = *run.target->GetVertexContainer()->At(k);
      EXPECT_NEAR(p.X, span * a, 1e-5);
      EXPECT_NEAR(p.Y, kind.family == CYLINDER ? b : span * b, 1e-5);
      EXPECT_EQ(*run.target->GetNormalContainer()->At(k), Vector3f(0.0f, 0.0f, 1.0f));
    }
  }
}

TEST(BezierPatchTest, ADegenerateCornerGetsTheZeroNormal) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    std::vector<Vector3f> net = CurvedNet(kind.control_points, kind.degree + 1);
    // The neighbour along u of corner 0 (for cylinders the start of curve B) coincides with it.
    net[kind.family == CYLINDER ? static_cast<size_t>(kind.degree + 1) : 1] = net[0];
    Pointer<BezierPatch> patch = kind.make(Identity(kind.control_points));
    // Vertex 0 sits at the parameter corner (0, 0), where one partial derivative now vanishes, so
    // the cross product is zero.
    Tessellation run = Tessellate(*patch, 1, net, true);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(*run.target->GetNormalContainer()->At(0), Vector3f::ZERO);
  }
}

TEST(BezierPatchTest, NeighbouringPatchesMeetAtTheirSeam) {
  // Two bicubic patches sharing the column of points 3, 7, 11, 15 of the first, which is the
  // column 0 of the second.
  std::vector<Vector3f> points = CurvedNet(28, 7);
  // The net has 4 rows of 7 points. left takes columns 0 to 3 and right takes columns 3 to 6, so
  // the right edge of a (u = 1) and the left edge of b (u = 0) are built from the same four
  // points.
  std::vector<int32_t> left, right;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      left.push_back(7 * r + c);
      right.push_back(7 * r + c + 3);
    }
  }
  Pointer<BezierPatch> a = new BezierRectangle3(left);
  Pointer<BezierPatch> b = new BezierRectangle3(right);
  const int32_t level = 4;
  const int32_t t = 1 << level;
  Pointer<TriMesh> target = MakeTarget(2 * a->GetVertexQuantity(level),
                                       2 * a->GetTriangleQuantity(level), false, false, false);
  int32_t vertex_offset = 0, triangle_offset = 0;
  ASSERT_TRUE(a->Tessellate(level, points.data(), nullptr, nullptr, 28, *target, vertex_offset,
                            triangle_offset));
  // The first vertex of b, which here is 17 * 17 = 289.
  const int32_t second = vertex_offset;
  ASSERT_TRUE(b->Tessellate(level, points.data(), nullptr, nullptr, 28, *target, vertex_offset,
                            triangle_offset));
  for (int32_t i = 0; i <= t; ++i) {
    // The last vertex of row i of a and the first vertex of row i of b, with t + 1 = 17 vertices
    // per row.
    const Vector3f& p = *target->GetVertexContainer()->At(i * (t + 1) + t);
    const Vector3f& q = *target->GetVertexContainer()->At(second + i * (t + 1));
    EXPECT_NEAR(p.X, q.X, 1e-5);
    EXPECT_NEAR(p.Y, q.Y, 1e-5);
    EXPECT_NEAR(p.Z, q.Z, 1e-5);
  }
}

// A biquadratic rectangle at level 1 has 3 × 3 = 9 vertices and 8 triangles, hence v and t below.
// Each refused row differs from "fits" in one respect: index range, index count, level, target
// size or starting offset. With offset 1, the 9 vertices no longer fit in 9 slots.
TEST(BezierPatchTest, RefusesPatchesAndTargetsThatDoNotFit) {
  struct Row {
    const char* name;
    std::vector<int32_t> indices;
    int32_t control_quantity;
    int32_t level;
    int32_t spare_vertices;  // room of the target beyond (or short of) the patch
    int32_t spare_triangles;
    int32_t vertex_offset;
    bool ok;
  };
  const Row rows[] = {
      {"fits", Identity(9), 9, 1, 0, 0, 0, true},
      {"index past the controls", {0, 1, 2, 3, 4, 5, 6, 7, 9}, 9, 1, 0, 0, 0, false},
      {"negative index", {0, 1, 2, 3, -4, 5, 6, 7, 8}, 9, 1, 0, 0, 0, false},
      {"too few indices", Identity(8), 9, 1, 0, 0, 0, false},
      {"too many indices", Identity(10), 10, 1, 0, 0, 0, false},
      {"level past the data model", Identity(9), 9, 16, 0, 0, 0, false},
      {"one position short", Identity(9), 9, 1, -1, 0, 0, false},
      {"one triangle short", Identity(9), 9, 1, 0, -1, 0, false},
      {"offset leaves no room", Identity(9), 9, 1, 0, 0, 1, false},
      {"negative offset", Identity(9), 9, 1, 0, 0, -1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<BezierPatch> patch = new BezierRectangle2(row.indices);
    const int32_t v = 9;
    const int32_t t = 8;
    Pointer<TriMesh> target = MakeTarget(v + row.spare_vertices, t + row.spare_triangles, true,
                                         false, false);
    const std::vector<Vector3f> net = CurvedNet(row.control_quantity, 3);
    int32_t vertex_offset = row.vertex_offset;
    int32_t triangle_offset = 0;
    EXPECT_EQ(patch->Tessellate(row.level, net.data(), nullptr, nullptr, row.control_quantity,
                                *target, vertex_offset, triangle_offset),
              row.ok);
    // A refused call is expected to leave the target as MakeTarget built it, with every position
    // zero and every index 0.
    if (!row.ok) {
      for (const Vector3f& p : target->GetVertexContainer()->Elements()) EXPECT_EQ(p, Vector3f::ZERO);
      for (int32_t index : target->GetIndexContainer()->Elements()) EXPECT_EQ(index, 0);
    }
  }
}

TEST(BezierPatchTest, AttributesTheTargetLacksAreLeftAlone) {
  Pointer<BezierPatch> patch = new BezierTriangle3(Identity(10));
  const std::vector<Vector3f> net = CurvedNet(10, 4);
  // Colours in the target but none among the controls: the colours stay as they are.
  Pointer<TriMesh> target = MakeTarget(15, 16, false, true, false);
  for (ColorRGB& c : target->GetColorContainer()->Elements()) c = ColorRGB(0.5f, 0.5f, 0.5f);
  int32_t vertex_offset = 0, triangle_offset = 0;
  ASSERT_TRUE(patch->Tessellate(2, net.data(), nullptr, nullptr, 10, *target, vertex_offset,
                                triangle_offset));
  for (const ColorRGB& c : target->GetColorContainer()->Elements()) {
    EXPECT_EQ(c, ColorRGB(0.5f, 0.5f, 0.5f));
  }
  // The normal container was created empty, and it is expected to stay that way.
  EXPECT_TRUE(target->GetNormalContainer()->IsEmpty());
  EXPECT_EQ(vertex_offset, 15);
}

}  // namespace
