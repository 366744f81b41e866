// Normals of triangle meshes from smoothing groups: shared and split vertices, hard edges,
// degenerate and zero-area triangles, strips, a cube, and what is left alone.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/tri_mesh.h"

using namespace zel;

namespace {

TriMesh* MeshOf(const std::vector<Vector3f>& points, const std::vector<int32_t>& indices,
                const std::vector<int32_t>& groups, int32_t type = TriMesh::TRIANGLES) {
  auto* vertices = new SmartVector3fDataContainer(static_cast<int32_t>(points.size()));
  vertices->Elements() = points;
  auto* index_container = new SmartIntDataContainer(static_cast<int32_t>(indices.size()));
  index_container->Elements() = indices;
  auto* group_container = new SmartIntDataContainer(static_cast<int32_t>(groups.size()));
  group_container->Elements() = groups;
  const int32_t triangles = type == TriMesh::TRIANGLE_STRIP
                                ? static_cast<int32_t>(indices.size()) - 2
                                : static_cast<int32_t>(indices.size()) / 3;
  auto* mesh = new TriMesh(static_cast<int32_t>(points.size()), vertices, nullptr, nullptr, nullptr,
                           triangles, index_container, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, group_container);
  mesh->SetPrimitiveType(type);
  return mesh;
}

// Triangle A (0, 1, 2) flat in z = 0, face vector (0, 0, 1); triangle B across A's edge 1-2,
// folded up to (1, 1, 2): corners 3 (at 1's position), 4, 5 (at 2's position), face vector
// (0, 1, 2) x (-1, 1, 0) = (-2, -2, 1).
const std::vector<Vector3f> kFolded = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                       {1, 0, 0}, {1, 1, 2}, {0, 1, 0}};

}  // namespace

TEST(TriMeshNormals, SmoothingGroupsDecideWhichFacesMeet) {
  struct Row {
    const char* name;
    std::vector<Vector3f> points;
    std::vector<int32_t> indices;
    std::vector<int32_t> groups;
    std::vector<Vector3f> normals;
  };
  const Row rows[] = {
      {"group 0, shared by index",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       {0, 1, 2, 0, 2, 3},
       {0, 0},
       {{0, 0, 2}, {0, 0, 1}, {0, 0, 2}, {0, 0, 1}}},
      {"group 1 joins split vertices",
       kFolded,
       {0, 1, 2, 3, 4, 5},
       {1, 1},
       {{0, 0, 1}, {-2, -2, 2}, {-2, -2, 2}, {-2, -2, 2}, {-2, -2, 1}, {-2, -2, 2}}},
      {"groups 1 and 2 keep the edge hard",
       kFolded,
       {0, 1, 2, 3, 4, 5},
       {1, 2},
       {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {-2, -2, 1}, {-2, -2, 1}, {-2, -2, 1}}},
      {"group 0 never joins split vertices",
       kFolded,
       {0, 1, 2, 3, 4, 5},
       {0, 0},
       {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {-2, -2, 1}, {-2, -2, 1}, {-2, -2, 1}}},
      // Vertices 1 and 2 are shared by index and carry the later group 2: A's face vector
      // reaches only vertex 0.
      {"a vertex takes the group of its last triangle",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}},
       {0, 1, 2, 1, 3, 2},
       {1, 2},
       {{0, 0, 1}, {-2, -2, 1}, {-2, -2, 1}, {-2, -2, 1}}},
      // Triangle (0, 0, 1) is degenerate by index; (3, 4, 5) has no area.
      {"degenerate and zero-area triangles add nothing",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
       {0, 1, 2, 0, 0, 1, 3, 4, 5},
       {1, 1, 1},
       {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"a unit right triangle",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2},
       {0},
       {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
      {"scaled by 2 in x and y",
       {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
       {0, 1, 2},
       {0},
       {{0, 0, 4}, {0, 0, 4}, {0, 0, 4}}},
      {"the other winding",
       {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
       {0, 1, 2},
       {5},
       {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<TriMesh> mesh = MeshOf(row.points, row.indices, row.groups);
    mesh->PostLoad();
    ASSERT_NE(mesh->GetNormalContainer(), nullptr);
    EXPECT_EQ(mesh->GetNormalContainer()->Elements(), row.normals);
  }
}

namespace {

// The normals as the tables of the mesh's first build would give them, worked out the long
// way: every vertex at a corner's position in the triangle's group, per corner, gets the face
// vector (a vertex found through two corners twice); group 0 gives it to the corners alone.
std::vector<Vector3f> NormalsTheLongWay(const std::vector<Vector3f>& p,
                                        const std::vector<int32_t>& indices,
                                        const std::vector<int32_t>& groups) {
  const size_t triangles = indices.size() / 3;
  std::vector<int32_t> vertex_group(p.size(), 0);
  for (size_t t = 0; t < triangles; ++t) {
    const int32_t* c = &indices[3 * t];
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
    for (int k = 0; k < 3; ++k) vertex_group[static_cast<size_t>(c[k])] = groups[t];
  }
  std::vector<Vector3f> normals(p.size(), Vector3f(0, 0, 0));
  for (size_t t = 0; t < triangles; ++t) {
    const int32_t* c = &indices[3 * t];
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
    const Vector3f face = Vector3f::Cross(Vector3f::Subtract(p[c[1]], p[c[0]]),
                                          Vector3f::Subtract(p[c[2]], p[c[0]]));
    for (int k = 0; k < 3; ++k) {
      for (size_t v = 0; v < p.size(); ++v) {
        const bool listed = groups[t] == 0 ? static_cast<int32_t>(v) == c[k]
                                           : p[v] == p[c[k]] && vertex_group[v] == groups[t];
        if (listed) normals[v] = Vector3f::Add(normals[v], face);
      }
    }
  }
  return normals;
}

size_t TableEntries(const TriMesh& mesh) {
  size_t entries = 0;
  for (const auto& table : mesh.GetPrimitiveTables()) {
    for (const int32_t* k = table.get(); k && *k != -1; ++k) ++entries;
  }
  return entries;
}

}  // namespace

TEST(TriMeshNormals, TheTablesHoldAnEntryACornerWhateverSharesItsPosition) {
  // A fan of 3,000 triangles in group 1 whose centre is a different vertex each time, all at
  // the origin: every centre is found through every triangle, so a table that lists vertices
  // would hold 3,000 entries a triangle.
  constexpr int32_t kTriangles = 3000;
  std::vector<Vector3f> points;
  std::vector<int32_t> indices;
  for (int32_t t = 0; t < kTriangles; ++t) {
    const float a = 0.002f * static_cast<float>(t);
    const int32_t base = static_cast<int32_t>(points.size());
    points.push_back({0, 0, 0});
    points.push_back({std::cos(a), std::sin(a), 0});
    points.push_back({std::cos(a + 0.002f), std::sin(a + 0.002f), 0});
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }
  Pointer<TriMesh> mesh = MeshOf(points, indices, std::vector<int32_t>(kTriangles, 1));
  mesh->PostLoad();
  EXPECT_LE(TableEntries(*mesh), static_cast<size_t>(3 * kTriangles));
  // Every centre carries the sum of all the face vectors, each in z; the rim vertices shared
  // by neighbours get both.
  float sum = 0.0f;
  for (int32_t t = 0; t < kTriangles; ++t) {
    const int32_t* c = &indices[static_cast<size_t>(3 * t)];
    sum += Vector3f::Cross(Vector3f::Subtract(points[c[1]], points[c[0]]),
                           Vector3f::Subtract(points[c[2]], points[c[0]])).Z;
  }
  ASSERT_NE(mesh->GetNormalContainer(), nullptr);
  EXPECT_EQ(*mesh->GetNormalContainer()->At(0), *mesh->GetNormalContainer()->At(3 * 1234));
  EXPECT_NEAR(mesh->GetNormalContainer()->At(0)->Z, sum, 1e-4f);

  // Split vertices: one entry for each corner of a grouped triangle, none for a degenerate one.
  Pointer<TriMesh> folded = MeshOf(kFolded, {0, 1, 2, 3, 4, 5, 0, 0, 1}, {1, 1, 1});
  folded->BuildPrimitiveTables();
  const auto& tables = folded->GetPrimitiveTables();
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(TableEntries(*folded), 6u);
  EXPECT_EQ(tables[2], nullptr);
}

TEST(TriMeshNormals, GroupedKeysGiveTheNormalsOfTheVertexTables) {
  // Split vertices, vertices shared by index across groups, a triangle in group 0 among
  // grouped ones, a degenerate triangle and one with two corners at one position, on a grid of
  // small integers so that every sum is exact.
  const std::vector<Vector3f> p = {
      {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}, {0, 0, 0},
      {-2, 0, 1}, {0, 2, 0}, {2, 0, 0}, {4, 0, 0}, {2, 2, 1}, {0, 0, 0}, {2, 2, 1},
  };
  // The first triangle, in group 0, reaches vertices that later grouped triangles find too.
  const std::vector<int32_t> indices = {1, 9, 4, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                                        9, 10, 11, 12, 12, 13, 0, 6, 13, 2, 5, 7};
  const std::vector<int32_t> groups = {0, 3, 3, 3, 5, 1, 3, 5};
  Pointer<TriMesh> mesh = MeshOf(p, indices, groups);
  mesh->PostLoad();
  ASSERT_NE(mesh->GetNormalContainer(), nullptr);
  EXPECT_EQ(mesh->GetNormalContainer()->Elements(), NormalsTheLongWay(p, indices, groups));
  EXPECT_EQ(mesh->GetPrimitiveTables()[5], nullptr);  // degenerate
}

TEST(TriMeshNormals, AFlatStripPointsOneWay) {
  Pointer<TriMesh> mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3}, {0, 0},
                                 TriMesh::TRIANGLE_STRIP);
  mesh->PostLoad();
  const std::vector<Vector3f> expected = {{0, 0, 1}, {0, 0, 2}, {0, 0, 2}, {0, 0, 1}};
  EXPECT_EQ(mesh->GetNormalContainer()->Elements(), expected);
}

TEST(TriMeshNormals, ACubesFacesInDifferentGroupsStayHardAndInOneGroupTurnSmooth) {
  // Each face: axis n with tangents u x v = n, corners n + s u + t v, triangles (0, 1, 2) and
  // (0, 2, 3), face vector 4 n.
  struct Face {
    Vector3f n, u, v;
  };
  const Face faces[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  const float st[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  std::vector<Vector3f> points;
  std::vector<int32_t> indices;
  std::vector<int32_t> separate_groups;
  for (int32_t f = 0; f < 6; ++f) {
    const Face& face = faces[f];
    const int32_t base = static_cast<int32_t>(points.size());
    for (const auto& c : st) {
      points.push_back(Vector3f::Add(
          face.n, Vector3f::Add(Vector3f::Scale(face.u, c[0]), Vector3f::Scale(face.v, c[1]))));
    }
    for (int32_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    separate_groups.push_back(f + 1);
    separate_groups.push_back(f + 1);
  }

  Pointer<TriMesh> hard = MeshOf(points, indices, separate_groups);
  hard->PostLoad();
  for (int32_t f = 0; f < 6; ++f) {
    for (int32_t k = 0; k < 4; ++k) {
      // Corners 0 and 2 are in both triangles of their face.
      const float length = (k % 2 == 0) ? 8.0f : 4.0f;
      EXPECT_EQ(*hard->GetNormalContainer()->At(4 * f + k), Vector3f::Scale(faces[f].n, length))
          << "face " << f << " corner " << k;
    }
  }

  Pointer<TriMesh> smooth = MeshOf(points, indices, std::vector<int32_t>(12, 7));
  smooth->PostLoad();
  for (int32_t i = 0; i < 24; ++i) {
    const Vector3f& p = points[static_cast<size_t>(i)];
    const Vector3f& n = *smooth->GetNormalContainer()->At(i);
    // Every face at the corner adds 4 or 8 along its axis, outwards.
    for (float component_over_position : {n.X / p.X, n.Y / p.Y, n.Z / p.Z}) {
      EXPECT_GE(component_over_position, 4.0f) << i;
    }
    // Vertices at one position share one normal.
    for (int32_t j = 0; j < 24; ++j) {
      if (points[static_cast<size_t>(j)] == p) {
        EXPECT_EQ(*smooth->GetNormalContainer()->At(j), n) << i << " " << j;
      }
    }
  }
}

TEST(TriMeshNormals, MeshesWithoutGroupsOrOfOtherTypesKeepTheirNormals) {
  struct Row {
    const char* name;
    std::vector<int32_t> groups;
    int32_t type;
  };
  const Row rows[] = {
      {"no groups", {}, TriMesh::TRIANGLES},
      {"a fan", {1}, TriMesh::TRIANGLE_FAN},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<TriMesh> mesh =
        MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, row.groups, row.type);
    auto* normals = new SmartVector3fDataContainer(3);
    normals->Elements() = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}};
    mesh->SetNormalContainer(normals);
    mesh->ComputeNormals();
    EXPECT_EQ(mesh->GetNormalContainer(), normals);
    EXPECT_EQ(normals->Elements(), (std::vector<Vector3f>{{9, 9, 9}, {8, 8, 8}, {7, 7, 7}}));
  }
}

// A stored vertex quantity larger than the positions stored (a broken stream) makes no more
// normals than there are positions: the count alone would have a load allocate gigabytes.
TEST(TriMeshNormals, NormalsAreMadeForTheStoredPositionsOnly) {
  Pointer<TriMesh> mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {1});
  mesh->SetVertexQuantity(1000);
  mesh->PostLoad();
  ASSERT_NE(mesh->GetNormalContainer(), nullptr);
  EXPECT_EQ(mesh->GetNormalContainer()->Elements(),
            (std::vector<Vector3f>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
}

TEST(TriMeshNormals, RecomputingAfterTheVerticesMoveReusesTheTables) {
  Pointer<TriMesh> mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {1});
  mesh->PostLoad();
  const int32_t* table = mesh->GetPrimitiveTables()[0].get();
  mesh->GetVertexContainer()->Set(1, Vector3f(3, 0, 0));
  mesh->ComputeNormals();
  EXPECT_EQ(mesh->GetPrimitiveTables()[0].get(), table);
  EXPECT_EQ(*mesh->GetNormalContainer()->At(0), Vector3f(0, 0, 3));
}

TEST(TriMeshNormals, NanAndHugeCoordinatesHashSafely) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = 3.0e38f;
  // The NaN vertex matches no key, not even its own: its triangle's (NaN) face vector goes to
  // its other two corners only.
  Pointer<TriMesh> mesh =
      MeshOf({{huge, 0, 0}, {huge, 1, 0}, {huge, 0, 1}, {nan, 0, 0}, {0, 1, 0}, {0, 0, 1}},
             {0, 1, 2, 3, 4, 5}, {1, 1});
  mesh->PostLoad();
  ASSERT_NE(mesh->GetNormalContainer(), nullptr);
  EXPECT_EQ(*mesh->GetNormalContainer()->At(0), Vector3f(1, 0, 0));
  EXPECT_EQ(*mesh->GetNormalContainer()->At(1), Vector3f(1, 0, 0));
  EXPECT_TRUE(std::isnan(mesh->GetNormalContainer()->At(4)->Y));
  EXPECT_EQ(*mesh->GetNormalContainer()->At(3), Vector3f(0, 0, 0));
}
