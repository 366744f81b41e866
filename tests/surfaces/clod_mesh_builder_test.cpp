// The builder's records replay its simplification on the reordered index array.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/surfaces/clod_mesh_builder.h"

using namespace zel;

namespace {

struct Grid {
  std::vector<Vector3f> positions;
  std::vector<int32_t> indices;
};

// An n x n grid of quads with a bump in the middle, wound consistently; interior vertices can
// be removed.
Grid MakeGrid(int32_t n) {
  Grid g;
  for (int32_t y = 0; y <= n; ++y) {
    for (int32_t x = 0; x <= n; ++x) {
      const float z = (x == n / 2 && y == n / 2) ? 0.5f : 0.05f * static_cast<float>((x * y) % 3);
      g.positions.push_back({static_cast<float>(x), static_cast<float>(y), z});
    }
  }
  for (int32_t y = 0; y < n; ++y) {
    for (int32_t x = 0; x < n; ++x) {
      const int32_t a = y * (n + 1) + x;
      const int32_t b = a + 1, c = a + n + 1, d = c + 1;
      g.indices.insert(g.indices.end(), {a, b, d, a, d, c});
    }
  }
  return g;
}

TEST(ClodMeshBuilderTest, OneTriangleGivesOneRecordAndReversedVertexSlots) {
  std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::vector<int32_t> indices = {0, 1, 2};
  std::vector<ClodLevelRecord> records;
  { ClodMeshBuilder builder(3, positions.data(), nullptr, nullptr, nullptr, 1, indices.data(), records); }
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kept_vertex, -1);
  EXPECT_EQ(records[0].removed_vertex, -1);
  EXPECT_EQ(records[0].vertex_quantity, 3);
  EXPECT_EQ(records[0].triangle_quantity, 1);
  EXPECT_TRUE(records[0].positions.empty());
  EXPECT_EQ(indices, (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(positions[0], (Vector3f{0, 1, 0}));
}

TEST(ClodMeshBuilderTest, ClosedTetrahedronAndQuadCannotCollapse) {
  struct Case {
    const char* name;
    int32_t vertices;
    std::vector<int32_t> indices;
  };
  const Case cases[] = {
      {"tetrahedron", 4, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}},
      {"quad", 4, {0, 1, 2, 2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<int32_t> indices = c.indices;
    std::vector<ClodLevelRecord> records;
    { ClodMeshBuilder b(c.vertices, positions.data(), nullptr, nullptr, nullptr,
                        static_cast<int32_t>(indices.size() / 3), indices.data(), records); }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].triangle_quantity, static_cast<int32_t>(indices.size() / 3));
  }
}

TEST(ClodMeshBuilderTest, RecordsReplayAndUndoOnTheIndexArray) {
  Grid g = MakeGrid(4);
  const int32_t vertices = static_cast<int32_t>(g.positions.size());
  const int32_t triangles = static_cast<int32_t>(g.indices.size() / 3);
  std::vector<ClodLevelRecord> records;
  { ClodMeshBuilder b(vertices, g.positions.data(), nullptr, nullptr, nullptr, triangles,
                      g.indices.data(), records); }
  ASSERT_GT(records.size(), 1u);
  const std::vector<int32_t> full = g.indices;
  std::vector<int32_t> work = full;
  for (size_t k = 1; k < records.size(); ++k) {
    const ClodLevelRecord& r = records[k];
    EXPECT_LE(r.triangle_quantity, records[k - 1].triangle_quantity);
    EXPECT_LT(r.vertex_quantity, records[k - 1].vertex_quantity);
    for (int32_t p : r.positions) {
      ASSERT_LT(p, 3 * r.triangle_quantity);
      EXPECT_EQ(work[static_cast<size_t>(p)], r.removed_vertex);
      work[static_cast<size_t>(p)] = r.kept_vertex;
    }
    // The live triangles use only live vertices and none is degenerate.
    for (int32_t j = 0; j < 3 * r.triangle_quantity; ++j) {
      EXPECT_LT(work[static_cast<size_t>(j)], r.vertex_quantity);
    }
    for (int32_t t = 0; t < r.triangle_quantity; ++t) {
      const int32_t* c = &work[static_cast<size_t>(3 * t)];
      EXPECT_TRUE(c[0] != c[1] && c[1] != c[2] && c[0] != c[2]);
    }
  }
  for (size_t k = records.size(); k-- > 1;) {
    for (int32_t p : records[k].positions) work[static_cast<size_t>(p)] = records[k].removed_vertex;
  }
  EXPECT_EQ(work, full);
}

struct ExpectedRecord {
  int32_t kept;
  int32_t removed;
  int32_t vertices;
  int32_t triangles;
  std::vector<int32_t> positions;
};

void ExpectRecords(const std::vector<ClodLevelRecord>& records,
                   const std::vector<ExpectedRecord>& expected) {
  ASSERT_EQ(records.size(), expected.size());
  for (size_t k = 0; k < records.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(records[k].kept_vertex, expected[k].kept);
    EXPECT_EQ(records[k].removed_vertex, expected[k].removed);
    EXPECT_EQ(records[k].vertex_quantity, expected[k].vertices);
    EXPECT_EQ(records[k].triangle_quantity, expected[k].triangles);
    EXPECT_EQ(records[k].positions, expected[k].positions);
  }
}

// A square of four corners, raised on three of them, around a low centre 4 near corner 0; the
// centre is the only vertex whose edges all have two triangles. Cost of a spoke = 10 x length +
// |nA x nB|, with the face normals (-3, 1, 3) of (0, 1, 4), (-4, 0, 3) of (1, 2, 4), (0, -4, 1)
// of (2, 3, 4) and (3, -1, 1) of (3, 0, 4):
//   0-4: 10 x sqrt 2.5 + |(4, 12, 0)| = 15.81 + 12.65 = 28.46
//   1-4: 10 x sqrt 8.5 + |(3, -3, 4)| = 29.15 + 5.83 = 34.99
//   2-4: 10 x sqrt 6.5 + |(12, 4, 16)| = 25.50 + 20.40 = 45.89
//   3-4: 10 x sqrt 4.5 + |(-3, 3, 12)| = 21.21 + 12.73 = 33.94
// (with the length weighed 1, spoke 1-4 would be the cheapest). Spoke 0-4 goes: corner 0 lies
// on the border, so the centre is removed and corner 0 kept; (0, 1, 4) and (3, 0, 4) take the
// last triangle slots 3 and 2, the centre vertex slot 4. The diagonal 0-2 left has border
// vertices at both ends and cannot go. The rest take slots in ascending vertex order from 3
// down (0 -> 3, 1 -> 2, 2 -> 1, 3 -> 0) and triangles in key order: (0, 1, 2), from (1, 2, 4),
// slot 1, and (0, 2, 3), from (2, 3, 4), slot 0.
TEST(ClodMeshBuilderTest, TheCheapestEdgeByLengthAndBendGoesFirst) {
  std::vector<Vector3f> positions = {{0, 0, 0}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}, {0.5f, 1.5f, 0}};
  std::vector<int32_t> indices = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  std::vector<ClodLevelRecord> records;
  { ClodMeshBuilder b(5, positions.data(), nullptr, nullptr, nullptr, 4, indices.data(), records); }
  ExpectRecords(records, {{-1, -1, 5, 4, {}}, {3, 4, 4, 2, {2, 5}}});
  EXPECT_EQ(indices, (std::vector<int32_t>{1, 0, 4, 2, 1, 4, 0, 3, 4, 3, 2, 4}));
  EXPECT_EQ(positions, (std::vector<Vector3f>{
                           {0, 2, 2}, {2, 2, 2}, {2, 0, 2}, {0, 0, 0}, {0.5f, 1.5f, 0}}));
}

// A flat hexagon 0-5 around two inner vertices 6 (-0.5, 0) and 7 (0.5, 0.05), every triangle
// counter-clockwise. Flat, so each inner edge costs 10 x its length: 6-7 (1.001) is the
// cheapest. Both its ends are inner vertices: the smaller, 6, is removed and 7 kept.
// (6, 2, 7) and (5, 6, 7), in the order they joined the edge, take triangle slots 7 and 6;
// vertex 6 takes slot 7. Then 7 is the centre of a fan, and its cheapest edge is 7-4 (length
// 1.163, before 7-2 at 1.346): 4 lies on the border, so 7 goes into 4; (3, 4, 7) and (4, 5, 7)
// take slots 5 and 4, vertex 7 slot 6. The fan's edges at 4 cannot go. The corners take slots
// 5 down to 0 in ascending order, the four fan triangles slots 3 to 0 in key order: (0, 1, 4)
// from (0, 1, 6), (1, 2, 4) from (1, 2, 6), (2, 3, 4) from (2, 3, 7), (0, 4, 5) from (5, 0, 6).
// New numbers: 0 -> 5, 1 -> 4, 2 -> 3, 3 -> 2, 4 -> 1, 5 -> 0, 6 -> 7, 7 -> 6.
TEST(ClodMeshBuilderTest, OfTwoInnerVerticesTheSmallerIsRemoved) {
  std::vector<Vector3f> positions = {{-2, 0, 0},   {-1, -1, 0},  {1, -1.2f, 0},   {2.2f, 0, 0},
                                     {1, 1.1f, 0}, {-1.1f, 1, 0}, {-0.5f, 0, 0}, {0.5f, 0.05f, 0}};
  std::vector<int32_t> indices = {0, 1, 6, 1, 2, 6, 6, 2, 7, 2, 3, 7,
                                  3, 4, 7, 4, 5, 7, 5, 6, 7, 5, 0, 6};
  std::vector<ClodLevelRecord> records;
  { ClodMeshBuilder b(8, positions.data(), nullptr, nullptr, nullptr, 8, indices.data(), records); }
  // Collapse 1 turns the removed 7 (old 6) into 6 (old 7) in the first six triangles, collapse
  // 2 the removed 6 (old 7) into 1 (old 4) in the first four.
  ExpectRecords(records,
                {{-1, -1, 8, 8, {}}, {6, 7, 7, 6, {2, 8, 11}}, {1, 6, 6, 4, {2, 5, 8, 11}}});
  EXPECT_EQ(indices, (std::vector<int32_t>{0, 5, 7, 3, 2, 6, 4, 3, 7, 5, 4, 7,
                                           1, 0, 6, 2, 1, 6, 0, 7, 6, 7, 3, 6}));
  EXPECT_EQ(positions[0], (Vector3f{-1.1f, 1, 0}));
  EXPECT_EQ(positions[1], (Vector3f{1, 1.1f, 0}));
  EXPECT_EQ(positions[6], (Vector3f{0.5f, 0.05f, 0}));
  EXPECT_EQ(positions[7], (Vector3f{-0.5f, 0, 0}));
}

TEST(ClodMeshBuilderTest, BadInputIsLeftUnsimplified) {
  struct Case {
    const char* name;
    std::vector<int32_t> indices;
  };
  const Case cases[] = {
      {"index past the vertices", {0, 1, 9}},
      {"negative index", {0, -1, 2}},
      {"repeated corner", {0, 0, 2}},
      {"repeated triangle", {0, 1, 2, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<int32_t> indices = c.indices;
    std::vector<ClodLevelRecord> records;
    { ClodMeshBuilder b(3, positions.data(), nullptr, nullptr, nullptr,
                        static_cast<int32_t>(indices.size() / 3), indices.data(), records); }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(indices, c.indices);
  }
}

TEST(ClodMeshBuilderTest, UnusedVerticesGoLastAndAreNotInUse) {
  std::vector<Vector3f> positions = {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::vector<int32_t> indices = {1, 2, 3};
  std::vector<ClodLevelRecord> records;
  { ClodMeshBuilder b(4, positions.data(), nullptr, nullptr, nullptr, 1, indices.data(), records); }
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].vertex_quantity, 3);
  EXPECT_EQ(positions[3], (Vector3f{9, 9, 9}));
  for (int32_t i : indices) EXPECT_LT(i, 3);
}

TEST(ClodMeshBuilderTest, EmptyMeshGivesTheEmptyRecord) {
  std::vector<ClodLevelRecord> records;
  { ClodMeshBuilder b(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, records); }
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].vertex_quantity, 0);
  EXPECT_EQ(records[0].triangle_quantity, 0);
}

}  // namespace
