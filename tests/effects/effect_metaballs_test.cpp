// Metaballs without a context: the surface of one ball is closed and faces away from it, the
// alternating cube indices give their four triangles, the grid follows the resolution within
// the arrays it has, and the parameters are stored and keyed in their order.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/effects/effect_metaballs.h"
#include "engine/effects/marching_cubes.h"
#include "engine/effects/metaball_grid.h"
#include "engine/foundation/keyed_value.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;

namespace {

using Vec = std::array<float, 3>;

// One triangle corner as Polygonise hands it over, copied out of the pointers so that it outlives
// the callback.
struct Vertex {
  Vec normal;
  Vec position;
};

// Collects the triangles of the surface at level iso as runs of three consecutive vertices; the
// callback returns true for every triangle.
std::vector<Vertex> Surface(const MetaballGrid& grid, float iso) {
  std::vector<Vertex> vertices;
  grid.Polygonise(iso, [&](const float* const n[3], const float* const p[3]) {
    for (int k = 0; k < 3; ++k) {
      vertices.push_back({{n[k][0], n[k][1], n[k][2]}, {p[k][0], p[k][1], p[k][2]}});
    }
    return true;
  });
  return vertices;
}

Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// Right-handed cross product: with Sub, (b - a) x (c - a) points along the side from which a, b, c
// run counter-clockwise.
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// One id for the positions a neighbouring cell computes from the same edge (the two cells may
// interpolate it from opposite ends).
int32_t WeldedId(std::vector<Vec>& welded, const Vec& p) {
  // Linear search, so welding n vertices costs about n squared comparisons; a squared distance
  // under 1e-8, roughly 1e-4 apart, counts as the same point.
  for (size_t i = 0; i < welded.size(); ++i) {
    const Vec d = Sub(welded[i], p);
    if (Dot(d, d) < 1e-8f) return static_cast<int32_t>(i);
  }
  welded.push_back(p);
  return static_cast<int32_t>(welded.size() - 1);
}

// Leaves the grid settings and the ball's centre as constructed; the sphere test below relies on
// that ball sitting at the origin.
Pointer<EffectMetaballs> UpdatedBall(float radius) {
  Pointer<EffectMetaballs> effect = new EffectMetaballs();
  effect->Balls[0].Active = 1;
  effect->Balls[0].Radius = radius;
  effect->Update(0.0f);
  return effect;
}

}  // namespace

TEST(EffectMetaballs, ABallOfRadiusTenIsAClosedSphereFacingOutwards) {
  Pointer<EffectMetaballs> effect = UpdatedBall(10.0f);
  ASSERT_TRUE(effect->IsGridValid());
  // Update lays out the grid; the field has to be computed separately before there is any surface
  // to polygonise.
  effect->ComputeField();
  const std::vector<Vertex> vertices = Surface(effect->GetGrid(), effect->IsoLevel);
  ASSERT_EQ(vertices.size() % 3, 0u);
  // More than 100 triangles, so the sphere spans many cells rather than a handful.
  ASSERT_GT(vertices.size(), 300u);

  std::vector<Vec> welded;
  // Every directed edge once, and its reverse from the neighbouring triangle: closed and
  // consistently wound.
  std::map<std::pair<int32_t, int32_t>, int32_t> directed;
  for (size_t t = 0; t < vertices.size(); t += 3) {
    const Vec& a = vertices[t].position;
    const Vec& b = vertices[t + 1].position;
    const Vec& c = vertices[t + 2].position;
    const Vec centroid = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3,
                          (a[2] + b[2] + c[2]) / 3};
    // For a surface about the origin, a positive dot product of the wound normal with the centroid
    // means the triangle faces outward.
    EXPECT_GT(Dot(Cross(Sub(b, a), Sub(c, a)), centroid), 0.0f) << "triangle " << t / 3;
    // Edges are keyed by welded ids, not raw positions, so a vertex shared by neighbouring
    // triangles matches across them.
    const int32_t ids[3] = {WeldedId(welded, a), WeldedId(welded, b), WeldedId(welded, c)};
    // Counts the directed edges a->b, b->c and c->a of this triangle.
    for (int32_t e = 0; e < 3; ++e) ++directed[{ids[e], ids[(e + 1) % 3]}];
  }
  for (const auto& [edge, count] : directed) {
    // A count of 1 with a reverse also of 1 means each edge borders exactly two triangles wound
    // opposite ways: a hole leaves an edge without its reverse, and a flipped neighbour makes a
    // count of 2.
    EXPECT_EQ(count, 1);
    auto reverse = directed.find({edge.second, edge.first});
    EXPECT_TRUE(reverse != directed.end() && reverse->second == 1);
  }
  for (const Vertex& v : vertices) {
    const float radius = std::sqrt(Dot(v.position, v.position));
    // Interpolated vertices lie near the sphere but not exactly on it, hence the tolerance of
    // 0.25.
    EXPECT_NEAR(radius, 10.0f, 0.25f);
    EXPECT_GT(Dot(v.normal, v.position), 0.0f);
  }
}

TEST(EffectMetaballs, AlternatingCornersGiveFourTriangles) {
  MetaballGrid grid;
  ASSERT_TRUE(grid.Allocate(1, 1, 1));
  // One cell of size 2 laid out about the origin, so its corners sit at plus or minus 1 on each
  // axis.
  ASSERT_TRUE(grid.Layout(1, 1, 1, 2.0f, 2.0f, 2.0f));
  // 85 and 170 each set every other bit of the eight corner bits, the two complementary
  // alternating patterns.
  for (const int32_t cube_index : {85, 170}) {
    SCOPED_TRACE(cube_index);
    EXPECT_EQ(MarchingCubes::TriangleCount(static_cast<uint8_t>(cube_index)), 4);
    const MetaballCell& cell = grid.CellAt(0);
    for (int32_t k = 0; k < 8; ++k) {
      const bool inside = (cube_index >> k) & 1;
      // Corners whose bit is set get 0 and the others 2; with iso level 1, every crossing
      // interpolates to exactly half-way along its edge.
      grid.PointAt(cell.Corners[k]).Value = inside ? 0.0f : 2.0f;
    }
    const std::vector<Vertex> vertices = Surface(grid, 1.0f);
    // Four triangles of three vertices each.
    ASSERT_EQ(vertices.size(), 12u);
    // Every vertex sits half-way along a cell edge.
    for (const Vertex& v : vertices) {
      int32_t on_corner_planes = 0;
      // An edge midpoint of this cell has two coordinates at plus or minus 1 and the third at 0,
      // so exactly two of them lie on corner planes.
      for (float x : v.position) on_corner_planes += std::fabs(std::fabs(x) - 1.0f) < 1e-6f;
      EXPECT_EQ(on_corner_planes, 2);
    }
  }
  // With all corners on one side no edge is crossed: no triangles for 0 or 255, and 255's edge
  // mask is empty.
  EXPECT_EQ(MarchingCubes::TriangleCount(0), 0);
  EXPECT_EQ(MarchingCubes::TriangleCount(255), 0);
  EXPECT_EQ(MarchingCubes::EdgeMask(255), 0);
}

TEST(EffectMetaballs, TwoBallsMergeWhenCloseAndPartWhenFar) {
  // Counted by the closed pieces' vertices at x = 0: a merged pair crosses the plane between
  // the balls, two apart spheres do not.
  struct Row {
    float half_distance;
    bool crosses_middle;
  };
  // Two balls of radius 5: centres 12 apart are close enough for the surface to bridge the x = 0
  // plane, while centres 50 apart leave two separate spheres.
  for (const Row& row : {Row{6.0f, true}, Row{25.0f, false}}) {
    SCOPED_TRACE(row.half_distance);
    Pointer<EffectMetaballs> effect = UpdatedBall(5.0f);
    // Copies ball 0, active with radius 5, before the two are moved apart along x.
    effect->Balls[1] = effect->Balls[0];
    effect->Balls[0].Centre[0] = -row.half_distance;
    effect->Balls[1].Centre[0] = row.half_distance;
    effect->ComputeField();
    bool crosses = false;
    for (const Vertex& v : Surface(effect->GetGrid(), effect->IsoLevel)) {
      // Any vertex within 1 of the plane x = 0 counts as a crossing.
      crosses = crosses || std::fabs(v.position[0]) < 1.0f;
    }
    EXPECT_EQ(crosses, row.crosses_middle);
  }
}

TEST(EffectMetaballs, OnlyAnActiveWordOfOneCounts) {
  Pointer<EffectMetaballs> effect = UpdatedBall(10.0f);
  // Active must equal 1 exactly, so 2 leaves the field empty and yields no surface.
  effect->Balls[0].Active = 2;
  effect->ComputeField();
  EXPECT_TRUE(Surface(effect->GetGrid(), effect->IsoLevel).empty());
}

TEST(EffectMetaballs, TheGridFollowsTheResolutionInsideItsArrays) {
  struct Row {
    const char* name;
    int32_t resolution;
    int32_t max_resolution;
    bool valid;
    int32_t cells_per_axis;
  };
  // Resolution is clamped to MaxResolution; a zero on either makes the grid invalid; 200 per axis
  // is 8,000,000 cells, over the cap; and the maximum alone can invalidate even resolution 1,
  // because (2147483647 + 1) cubed wraps in 32 bits.
  const Row rows[] = {
      {"resolution below the maximum", 8, 64, true, 8},
      {"resolution above the maximum", 100, 64, true, 64},
      {"resolution 0", 0, 64, false, 0},
      {"maximum 0", 8, 0, false, 0},
      {"more cells than the cap", 200, 200, false, 0},
      {"a maximum whose points would wrap in 32 bits", 1, 2147483647, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<EffectMetaballs> effect = new EffectMetaballs();
    for (int32_t axis = 0; axis < 3; ++axis) {
      effect->Resolution[axis] = row.resolution;
      effect->MaxResolution[axis] = row.max_resolution;
    }
    // Update reports true even when the layout fails; only IsGridValid and Draw reveal the
    // failure.
    EXPECT_TRUE(effect->Update(0.0f));
    EXPECT_EQ(effect->IsGridValid(), row.valid);
    const int32_t n = row.cells_per_axis;
    // An invalid grid reports 0 cells, which matches n = 0 in those rows.
    EXPECT_EQ(effect->GetGrid().GetCellCount(), n * n * n);
    if (row.valid) {
      // Points number (n + 1) cubed: 9 x 9 x 9 = 729 for 8 cells per axis.
      EXPECT_EQ(effect->GetGrid().GetPointCount(), (n + 1) * (n + 1) * (n + 1));
    } else {
      EXPECT_FALSE(effect->Draw());
    }
  }
}

TEST(EffectMetaballs, AGoodResolutionAfterABadOneIsLaidOutAgain) {
  Pointer<EffectMetaballs> effect = new EffectMetaballs();
  std::fill(effect->Resolution, effect->Resolution + 3, 8);
  effect->Update(0.0f);
  ASSERT_TRUE(effect->IsGridValid());
  // A zero on a single axis is enough to invalidate the layout.
  effect->Resolution[1] = 0;
  effect->Update(0.1f);
  EXPECT_FALSE(effect->IsGridValid());
  effect->Resolution[1] = 8;
  effect->Update(0.2f);
  // Restoring the resolution lays the grid out again: 8 x 8 x 8 = 512 cells.
  EXPECT_TRUE(effect->IsGridValid());
  EXPECT_EQ(effect->GetGrid().GetCellCount(), 512);
  // A new size moves the points.
  effect->GridSize[0] = 10.0f;
  effect->Update(0.3f);
  ASSERT_TRUE(effect->IsGridValid());
  // A new size relays the points about the origin: size 10 puts the first point at -5.
  EXPECT_FLOAT_EQ(effect->GetGrid().PointAt(0).Position[0], -5.0f);
}

TEST(EffectMetaballs, StoresAndKeysItsParametersInOrder) {
  Pointer<EffectMetaballs> effect = new EffectMetaballs();
  effect->SetName("mb");
  effect->GridSize[1] = 50.0f;
  effect->MaxResolution[2] = 32;
  effect->DrawGridPoints = 1;
  effect->Resolution[0] = 16;
  effect->IsoLevel = 0.5f;
  effect->TimeScale = 2.0f;
  effect->Balls[7].Active = 1;
  effect->Balls[7].Radius = 3.0f;
  effect->Balls[7].Reserved[1] = 9;
  effect->Balls[7].Centre[2] = -4.0f;
  EXPECT_EQ(effect->GetDiskSize(), effect->Object::GetDiskSize() + 281);
  EXPECT_EQ(effect->GetMemorySize(), 412 + 3);
  EXPECT_EQ(effect->GetEffectType(), 3);

  SceneStream loaded;
  // Saves the effect and loads it back through a scene stream.
  ASSERT_TRUE(zel_test::LoadBytes(loaded, zel_test::SaveObjects({effect.Get()})));
  auto* again =
      static_cast<EffectMetaballs*>(Object::CastTo(loaded.GetTopLevel(0), EffectMetaballs::TYPE));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GridSize[1], 50.0f);
  EXPECT_EQ(again->MaxResolution[2], 32);
  EXPECT_EQ(again->DrawGridPoints, 1);
  EXPECT_EQ(again->Resolution[0], 16);
  EXPECT_EQ(again->IsoLevel, 0.5f);
  EXPECT_EQ(again->TimeScale, 2.0f);
  EXPECT_EQ(again->Balls[7].Radius, 3.0f);
  EXPECT_EQ(again->Balls[7].Reserved[1], 9);
  EXPECT_EQ(again->Balls[7].Centre[2], -4.0f);
  // The loaded effect has no laid-out grid until its first Update.
  EXPECT_FALSE(again->IsGridValid());
  zel_test::ExpectRoundTrip({effect.Get()});

  // Keys run in storage order from 10240. The ball words start at 10253, seven per ball, so ball
  // 7's Active is 10253 + 49 = 10302 and its Centre[2] is 10308; 10309 lies one past the end.
  const std::pair<int32_t, void*> keys[] = {
      {10240, &effect->GridSize[0]},         {10245, &effect->MaxResolution[2]},
      {10246, &effect->DrawGridPoints},      {10249, &effect->Resolution[2]},
      {10252, &effect->TimeScale},           {10253, &effect->Balls[0].Active},
      {10257, &effect->Balls[0].Centre[0]},  {10259, &effect->Balls[0].Centre[2]},
      {10302, &effect->Balls[7].Active},     {10308, &effect->Balls[7].Centre[2]},
  };
  for (const auto& [key, address] : keys) EXPECT_EQ(effect->GetKeyedValue(key), address) << key;
  EXPECT_EQ(effect->GetKeyedValue(10309), nullptr);
}

// The stored parameters after the EffectState part, made by hand: the thirteen parameters in
// their order, each with a value of its own, then the eight balls; every parameter and every
// ball word under its own key.
TEST(EffectMetaballs, ARecordFromBytesFillsEachParameterUnderItsKey) {
  zel_test::StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelEffectMetaballs", 1, "mb", 0, 1, 0).EffectPart(0, 0);
  // Each parameter gets a distinct value, so a misplaced field or key would show up as a wrong
  // value.
  b.Float(10).Float(20).Float(30);  // grid size
  b.Int32(4).Int32(5).Int32(6);     // maximum resolution
  b.Byte(1);                        // draw grid points
  b.Int32(2).Int32(3).Int32(1);     // resolution
  b.Float(0.5f);                    // iso level
  b.Float(0.25f);                   // time shift
  b.Float(2);                       // time scale
  for (int32_t ball = 0; ball < 8; ++ball) {
    // Active = ball % 3 stores 0, 1 and 2 alike; the loader keeps the value as stored even though
    // only 1 makes a ball count.
    b.Int32(ball % 3).Float(1.5f + ball).Int32(100 + ball).Int32(200 + ball);
    b.Float(static_cast<float>(ball)).Float(-1.0f - ball).Float(10.0f + ball);
  }
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* effect =
      static_cast<EffectMetaballs*>(Object::CastTo(stream.GetTopLevel(0), EffectMetaballs::TYPE));
  ASSERT_NE(effect, nullptr);
  EXPECT_STREQ(effect->GetName(), "mb");

  struct Parameter {
    int32_t key;
    const void* address;
    KeyedValueType type;
    uint32_t width;
    float value;  // as stored
  };
  const Parameter parameters[] = {
      {10240, &effect->GridSize[0], KeyedValueType::FLOAT, 4, 10},
      {10241, &effect->GridSize[1], KeyedValueType::FLOAT, 4, 20},
      {10242, &effect->GridSize[2], KeyedValueType::FLOAT, 4, 30},
      {10243, &effect->MaxResolution[0], KeyedValueType::INT32, 4, 4},
      {10244, &effect->MaxResolution[1], KeyedValueType::INT32, 4, 5},
      {10245, &effect->MaxResolution[2], KeyedValueType::INT32, 4, 6},
      {10246, &effect->DrawGridPoints, KeyedValueType::BYTE, 1, 1},
      {10247, &effect->Resolution[0], KeyedValueType::INT32, 4, 2},
      {10248, &effect->Resolution[1], KeyedValueType::INT32, 4, 3},
      {10249, &effect->Resolution[2], KeyedValueType::INT32, 4, 1},
      {10250, &effect->IsoLevel, KeyedValueType::FLOAT, 4, 0.5f},
      {10251, &effect->TimeShift, KeyedValueType::FLOAT, 4, 0.25f},
      {10252, &effect->TimeScale, KeyedValueType::FLOAT, 4, 2},
  };
  for (const Parameter& p : parameters) {
    SCOPED_TRACE(p.key);
    // Gives the address, value type and byte width behind a key.
    const KeyedValue value = effect->DescribeKeyedValue(p.key);
    EXPECT_EQ(value.Address, p.address);
    EXPECT_EQ(value.Type, p.type);
    EXPECT_EQ(value.Width, p.width);
    // Each value is read through its own type and compared as a float; the integers and chosen
    // floats used here are exactly representable.
    float stored = 0.0f;
    if (p.type == KeyedValueType::FLOAT) stored = *static_cast<const float*>(p.address);
    if (p.type == KeyedValueType::INT32) {
      stored = static_cast<float>(*static_cast<const int32_t*>(p.address));
    }
    if (p.type == KeyedValueType::BYTE) stored = *static_cast<const uint8_t*>(p.address);
    EXPECT_EQ(stored, p.value);
  }
  for (int32_t ball = 0; ball < 8; ++ball) {
    SCOPED_TRACE(ball);
    const EffectMetaballs::Ball& stored = effect->Balls[ball];
    EXPECT_EQ(stored.Active, ball % 3);
    EXPECT_EQ(stored.Radius, 1.5f + ball);
    EXPECT_EQ(stored.Reserved[0], 100 + ball);
    EXPECT_EQ(stored.Reserved[1], 200 + ball);
    EXPECT_EQ(stored.Centre[0], static_cast<float>(ball));
    EXPECT_EQ(stored.Centre[1], -1.0f - ball);
    EXPECT_EQ(stored.Centre[2], 10.0f + ball);
    const void* const words[7] = {&stored.Active,      &stored.Radius,    &stored.Reserved[0],
                                  &stored.Reserved[1], &stored.Centre[0], &stored.Centre[1],
                                  &stored.Centre[2]};
    for (int32_t w = 0; w < 7; ++w) {
      // Ball word w of ball b sits under key 10253 + 7 * b + w.
      EXPECT_EQ(effect->GetKeyedValue(10253 + 7 * ball + w), words[w]) << "word " << w;
    }
  }
  EXPECT_EQ(effect->GetKeyedValue(10309), nullptr);
  EXPECT_EQ(effect->GetDiskSize(), effect->Object::GetDiskSize() + 281);
  // Saving the loaded object reproduces the input bytes exactly, so nothing is dropped or
  // reordered on the way through.
  EXPECT_EQ(zel_test::SaveObjects({effect}), b.bytes);
}

namespace {

// Every point a layout uses reads zero until the field is computed, however the memory was
// left before: here a freed grid of the same size with a ball's field on every point.
TEST(EffectMetaballs, GridPointsAreZeroWhereALayoutFirstReachesThem) {
  const float centre[3] = {0.1f, 0.2f, 0.3f};
  {
    // Writes a ball's field over the whole grid, then frees it at the end of the block, so the
    // next grid of the same size may get the same memory.
    MetaballGrid dirty;
    ASSERT_TRUE(dirty.Allocate(8, 8, 8));
    ASSERT_TRUE(dirty.Layout(8, 8, 8, 1.0f, 1.0f, 1.0f));
    dirty.AddBall(1.0f, centre);
  }
  MetaballGrid grid;
  ASSERT_TRUE(grid.Allocate(8, 8, 8));
  auto zero = [&grid](int32_t from, int32_t to) {
    int32_t non_zero = 0;
    for (int32_t i = from; i < to; ++i) {
      const MetaballPoint& p = grid.PointAt(i);
      non_zero += p.Value != 0.0f || p.Gradient[0] != 0.0f || p.Gradient[1] != 0.0f ||
                  p.Gradient[2] != 0.0f;
    }
    return non_zero == 0;
  };
  // Two cells per axis use 3 x 3 x 3 = 27 points.
  ASSERT_TRUE(grid.Layout(2, 2, 2, 1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(zero(0, 27));
  grid.AddBall(1.0f, centre);
  // A finer layout reaches 702 more points, which start from zero; the 27 it had keep their
  // field, as they would in an array zero-filled once when it was allocated.
  ASSERT_TRUE(grid.Layout(8, 8, 8, 1.0f, 1.0f, 1.0f));
  // Eight cells per axis use 9 x 9 x 9 = 729 points.
  ASSERT_EQ(grid.GetPointCount(), 729);
  EXPECT_TRUE(zero(27, 729));
  EXPECT_FALSE(zero(0, 27));
}

}  // namespace

TEST(EffectMetaballs, AGridOfTheMostPointsIsAllocatedAndOneOfMoreIsNot) {
  // 4 x 511 x 1,023 cells (2,091,012, within the cells' cap) have 5 x 512 x 1,024 points:
  // 2,621,440, the points' cap itself. One more layer of cells adds 2,560 points past it.
  MetaballGrid grid;
  // Pins the points' cap the two allocations below are measured against.
  ASSERT_EQ(size_t{5} * 512 * 1024, MetaballGrid::MAX_POINTS);
  EXPECT_TRUE(grid.Allocate(4, 511, 1023));
  EXPECT_TRUE(grid.IsAllocated());
  EXPECT_FALSE(grid.Allocate(4, 511, 1024));
  // A failed allocation leaves the grid unallocated even though the call before it succeeded.
  EXPECT_FALSE(grid.IsAllocated());
}
