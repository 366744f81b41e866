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
