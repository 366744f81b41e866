// TriMesh: construction, reallocation, triangle access, the stored record (normals dropped for
// meshes with smoothing groups and computed again after the load), cloning, buffer usage and
// the text tree.

#include "engine/scene/tri_mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/pick_hit.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;
using zel_test::StreamBuilder;

namespace {

// Sizes the container to the vector's length and copies the values in. The raw pointer goes to a
// mesh constructor or setter, and nothing in this file deletes it.
SmartIntDataContainer* Ints(const std::vector<int32_t>& values) {
  auto* c = new SmartIntDataContainer(static_cast<int32_t>(values.size()));
  c->Elements() = values;
  return c;
}

SmartVector3fDataContainer* Positions(const std::vector<Vector3f>& points) {
  auto* c = new SmartVector3fDataContainer(static_cast<int32_t>(points.size()));
  c->Elements() = points;
  return c;
}

// A unit square of two triangles sharing the diagonal 0-2, with normals and optional groups.
TriMesh* Square(SmartIntDataContainer* groups) {
  // The normals have length 5, not 1. Stored normals stay (0, 0, 5), while normals computed after
  // a load come out as (0, 0, 1) or (0, 0, 2), so the tests can tell which ones a mesh holds.
  auto* normals = Positions({{0, 0, 5}, {0, 0, 5}, {0, 0, 5}, {0, 0, 5}});
  // Vertex quantity 4, triangle quantity 2, and list indices 0,1,2 and 0,2,3. The last argument is
  // the smoothing-group container, and the other null arguments leave their containers unset.
  return new TriMesh(4, Positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), normals, nullptr,
                     nullptr, 2, Ints({0, 1, 2, 0, 2, 3}), nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, groups);
}

// Uses memcpy so that any offset in the saved block can be read, aligned or not. The value comes
// out in the host's byte order.
uint32_t ReadUInt32(const std::vector<uint8_t>& block, size_t offset) {
  uint32_t v = 0;
  memcpy(&v, block.data() + offset, 4);
  return v;
}

}  // namespace

// A default mesh has an index container and a smoothing-group container, but both are empty, not
// null.
TEST(TriMesh, ADefaultMeshIsAnEmptyTriangleList) {
  Pointer<TriMesh> mesh = new TriMesh();
  EXPECT_EQ(mesh->GetPrimitiveType(), TriMesh::TRIANGLES);
  EXPECT_EQ(mesh->GetTriangleQuantity(), 0);
  ASSERT_NE(mesh->GetIndexContainer(), nullptr);
  EXPECT_TRUE(mesh->GetIndexContainer()->IsEmpty());
  ASSERT_NE(mesh->GetSmoothingGroups(), nullptr);
  EXPECT_TRUE(mesh->GetSmoothingGroups()->IsEmpty());
  EXPECT_TRUE(mesh->GetPrimitiveTables().empty());
}

// A strip needs triangles + 2 indices (2 + 2 = 4) and a list needs 3 per triangle (3 × 2 = 6). A
// fan gets no index container.
TEST(TriMesh, ReallocateSizesIndicesByPrimitiveType) {
  struct Row {
    const char* name;
    int32_t type;
    int32_t triangles;
    int32_t indices;  // -1: no index container
    int32_t groups;
  };
  const Row rows[] = {
      {"strip", TriMesh::TRIANGLE_STRIP, 2, 4, 2},
      {"list", TriMesh::TRIANGLES, 2, 6, 2},
      {"fan", TriMesh::TRIANGLE_FAN, 2, -1, 2},
      // No triangles: no indices, and the previous groups (3 values) stay.
      {"no triangles", TriMesh::TRIANGLES, 0, -1, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<TriMesh> mesh = new TriMesh();
    // Three groups set beforehand show which reallocations replace the groups and which keep them.
    mesh->SetSmoothingGroups(Ints({1, 1, 1}));
    mesh->SetPrimitiveType(row.type);
    // Reallocation also sizes the texture container of unit 3 to the vertex quantity.
    mesh->Reallocate(4, row.triangles);
    EXPECT_EQ(mesh->GetVertexQuantity(), 4);
    EXPECT_EQ(mesh->GetVertexContainer()->GetQuantity(), 4);
    EXPECT_EQ(mesh->GetTextureContainer(3)->GetQuantity(), 4);
    EXPECT_EQ(mesh->GetTriangleQuantity(), row.triangles);
    if (row.indices < 0) {
      EXPECT_EQ(mesh->GetIndexContainer(), nullptr);
    } else {
      ASSERT_NE(mesh->GetIndexContainer(), nullptr);
      // The new index container holds only zeros.
      EXPECT_EQ(mesh->GetIndexContainer()->Elements(),
                std::vector<int32_t>(static_cast<size_t>(row.indices), 0));
    }
    // With triangles the groups are resized to one per triangle; with none, the earlier three
    // remain.
    EXPECT_EQ(mesh->GetSmoothingGroups()->GetQuantity(), row.groups);
  }
}

// The indices {0,1,2,3} are shared by every row. A strip triangle t reads indices t..t+2; a list
// triangle t reads 3t..3t+2, so triangle 1 needs index 5 and fails.
TEST(TriMesh, TriangleCornersOfListsAndStrips) {
  struct Row {
    int32_t type;
    int32_t triangle;
    bool found;
    int32_t c0, c1, c2;
  };
  const Row rows[] = {
      {TriMesh::TRIANGLE_STRIP, 0, true, 0, 1, 2},
      {TriMesh::TRIANGLE_STRIP, 1, true, 1, 2, 3},   // no swap for odd triangles
      {TriMesh::TRIANGLE_STRIP, 2, false, 0, 0, 0},  // past the indices
      {TriMesh::TRIANGLES, 0, true, 0, 1, 2},
      {TriMesh::TRIANGLES, 1, false, 0, 0, 0},  // indices 3..5 are not all there
      {TriMesh::TRIANGLES, -1, false, 0, 0, 0},
      {TriMesh::TRIANGLE_FAN, 0, false, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.type << " " << row.triangle);
    Pointer<TriMesh> mesh = new TriMesh();
    mesh->SetIndexContainer(Ints({0, 1, 2, 3}));
    mesh->SetPrimitiveType(row.type);
    // The -7 sentinel proves the outputs are left untouched when the lookup fails.
    int32_t c0 = -7, c1 = -7, c2 = -7;
    EXPECT_EQ(mesh->GetTriangleIndices(row.triangle, c0, c1, c2), row.found);
    if (row.found) {
      EXPECT_EQ(c0, row.c0);
      EXPECT_EQ(c1, row.c1);
      EXPECT_EQ(c2, row.c2);
    } else {
      EXPECT_EQ(c0, -7);
    }
  }
  // With a null index container, every lookup fails.
  Pointer<TriMesh> without = new TriMesh();
  without->SetIndexContainer(nullptr);
  int32_t c = 0;
  EXPECT_FALSE(without->GetTriangleIndices(0, c, c, c));
}

// Saving a mesh that has smoothing groups writes no normals. Loading then computes them during the
// import passes.
TEST(TriMeshStream, GroupsDropTheNormalReferenceAndTheLoadComputesThemAgain) {
  Pointer<TriMesh> mesh = Square(Ints({0, 0}));
  SmartVector3fDataContainer* normals = mesh->GetNormalContainer();
  std::vector<uint8_t> block = zel_test::SaveObjects({mesh.Get()});
  // The mesh keeps its own normals.
  EXPECT_EQ(mesh->GetNormalContainer(), normals);
  // The normal id follows the vertex quantity, the bound and the vertex id at the end of the
  // Spatial part; the record starts after the 13-byte mark.
  const size_t spatial_end = 13 + mesh->Spatial::GetDiskSize();
  EXPECT_NE(ReadUInt32(block, spatial_end + 20), 0u);  // vertices
  EXPECT_EQ(ReadUInt32(block, spatial_end + 24), 0u);  // normals
  // Nor is their record written: nothing would refer to it.
  EXPECT_EQ(static_cast<int32_t>(block.size()), mesh->GetDiskSize() +
                                                    mesh->GetVertexContainer()->GetDiskSize() +
                                                    mesh->GetIndexContainer()->GetDiskSize() +
                                                    mesh->GetSmoothingGroups()->GetDiskSize() + 13);

  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, block));
  // CastTo returns null unless the top-level object is a TriMesh.
  auto* loaded = static_cast<TriMesh*>(Object::CastTo(stream.GetTopLevel(0), TriMesh::TYPE));
  ASSERT_NE(loaded, nullptr);
  // Right after the load, before the import passes, the mesh has no normals.
  EXPECT_EQ(loaded->GetNormalContainer(), nullptr);
  // The top level is registered before FinishImport runs the pass that computes the normals.
  stream.RegisterTopLevel();
  stream.FinishImport();
  ASSERT_NE(loaded->GetNormalContainer(), nullptr);
  // Both triangles have face vector (0, 0, 1); 0 and 2 are shared.
  const std::vector<Vector3f> expected = {{0, 0, 2}, {0, 0, 1}, {0, 0, 2}, {0, 0, 1}};
  EXPECT_EQ(loaded->GetNormalContainer()->Elements(), expected);
  EXPECT_EQ(static_cast<int32_t>(loaded->GetPrimitiveTables().size()), 2);
}

TEST(TriMeshStream, WithoutGroupsTheStoredNormalsStay) {
  Pointer<TriMesh> mesh = Square(nullptr);
  zel_test::ExpectRoundTrip({mesh.Get()});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, zel_test::SaveObjects({mesh.Get()})));
  auto* loaded = static_cast<TriMesh*>(stream.GetTopLevel(0));
  stream.RegisterTopLevel();
  stream.FinishImport();
  ASSERT_NE(loaded->GetNormalContainer(), nullptr);
  EXPECT_EQ(loaded->GetNormalContainer()->Elements(), mesh->GetNormalContainer()->Elements());
  EXPECT_EQ(loaded->GetIndexContainer()->Elements(), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(loaded->GetTriangleQuantity(), 2);
  EXPECT_EQ(loaded->GetPrimitiveType(), TriMesh::TRIANGLES);
}

// Saved, loaded and saved again, the bytes are the same: also for a mesh with smoothing groups
// and normals, whose reload has no normals until the import passes run.
TEST(TriMeshStream, RoundTripsOfMeshesWithGroupsAndStrips) {
  // Three cases: a named mesh with groups and normals, a mesh with groups and no normals, and a
  // strip with neither.
  Pointer<TriMesh> grouped = Square(Ints({1, 2}));
  grouped->SetName("grouped");
  Pointer<TriMesh> grouped_without_normals = Square(Ints({1, 2}));
  grouped_without_normals->SetNormalContainer(nullptr);
  Pointer<TriMesh> strip = Square(nullptr);
  strip->SetPrimitiveType(TriMesh::TRIANGLE_STRIP);
  zel_test::ExpectRoundTrip({grouped.Get(), grouped_without_normals.Get(), strip.Get()});
}

TEST(TriMeshStream, TheMeshFieldsFromBytes) {
  // Triangle quantity 1, strip, indices id 2, groups id 3 (an index container of one group).
  StreamBuilder b;
  // The bytes are built by hand in the field order that TriMesh reads.
  b.TopLevel();
  b.ObjectPart("ZelTriMesh", 1, "", 0, 1, 0);
  zel_test::WriteSpatialPart(b, zel_test::SpatialPart());
  // Vertex quantity 0, then the four floats of the bound.
  b.Int32(0).Float(0).Float(0).Float(0).Float(0);
  // Twelve zero container ids, starting with the vertex and normal ids, so none of these
  // containers exist.
  for (int i = 0; i < 12; ++i) b.UInt32(0);
  // Triangle quantity 1, primitive type 5 (a strip, as the text tree also names it), index
  // container id 2 and group container id 3.
  b.Int32(1).Int32(5).UInt32(2).UInt32(3);
  b.ObjectPart("ZelSmartIntDataContainer", 2, "", 0, 2, 0);
  // Count 3, then the values 0, 1 and 2.
  b.Int32(3).Int32(0).Int32(1).Int32(2);
  b.ObjectPart("ZelSmartIntDataContainer", 3, "", 0, 3, 0);
  // One group, with value 4.
  b.Int32(1).Int32(4);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* mesh = static_cast<TriMesh*>(stream.GetTopLevel(0));
  EXPECT_EQ(mesh->GetTriangleQuantity(), 1);
  EXPECT_EQ(mesh->GetPrimitiveType(), TriMesh::TRIANGLE_STRIP);
  ASSERT_NE(mesh->GetIndexContainer(), nullptr);
  EXPECT_EQ(mesh->GetIndexContainer()->Elements(), (std::vector<int32_t>{0, 1, 2}));
  ASSERT_NE(mesh->GetSmoothingGroups(), nullptr);
  EXPECT_EQ(mesh->GetSmoothingGroups()->Elements(), (std::vector<int32_t>{4}));
  // No vertices at all: the normal computation after the load finds nothing to do harm with.
  stream.RegisterTopLevel();
  stream.FinishImport();
  // Even with no vertices, the import passes create a normal container; it is just empty.
  ASSERT_NE(mesh->GetNormalContainer(), nullptr);
  EXPECT_TRUE(mesh->GetNormalContainer()->IsEmpty());
}

TEST(TriMesh, AStoredMeshWhoseCountsLieIsHandledSafely) {
  // Counts and corners beyond the containers: triangle quantity 1000 over 6 indices, a corner
  // index 99 over 4 vertices, and a vertex quantity above the positions held.
  struct Row {
    const char* name;
    int32_t vertex_quantity;
    int32_t triangles;
    std::vector<int32_t> indices;
  };
  const Row rows[] = {
      {"triangles beyond the indices", 4, 1000, {0, 1, 2, 0, 2, 3}},
      {"corner beyond the vertices", 4, 2, {0, 1, 2, 0, 99, 3}},
      {"negative corner", 4, 2, {0, 1, 2, -5, 2, 3}},
      {"vertex quantity beyond the positions", 400, 2, {0, 1, 2, 0, 2, 300}},
      {"negative triangle quantity", 4, -3, {0, 1, 2}},
      {"largest triangle quantity", 4, 0x7FFFFFFF, {0, 1, 2, 0, 2, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<TriMesh> mesh =
        new TriMesh(row.vertex_quantity, Positions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                    nullptr, nullptr, nullptr, row.triangles, Ints(row.indices), nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, Ints({1, 1}));
    // PostLoad computes the normals directly, without a stream.
    mesh->PostLoad();
    ASSERT_NE(mesh->GetNormalContainer(), nullptr);
    // Triangle 0 (0, 1, 2) is sound wherever it is listed and reaches its corners.
    if (row.triangles > 0) {
      // In every row, vertex 1 is used only by triangle 0, so its normal is that triangle's face
      // vector alone: (1,0,0) × (1,1,0) = (0,0,1).
      EXPECT_EQ(*mesh->GetNormalContainer()->At(1), Vector3f(0, 0, 1));
    }
    std::vector<std::unique_ptr<PickHit>> hits;
    // A ray straight down through (0.9, 0.1) meets the square where x > y, which lies inside
    // triangle 0 (corners 0, 1, 2) only. So exactly one hit is expected whenever that triangle is
    // counted.
    mesh->Pick(Vector3f(0.9f, 0.1f, 1), Vector3f(0, 0, -1), hits);
    EXPECT_EQ(hits.size(), row.triangles > 0 ? 1u : 0u);
  }
}

// Clone copies the container pointers, so the clone shares every container with the original.
TEST(TriMesh, AClonesharesEveryContainer) {
  Pointer<TriMesh> mesh = Square(Ints({0, 0}));
  mesh->SetPrimitiveType(TriMesh::TRIANGLE_STRIP);
  mesh->SetTextureContainer(2, new SmartVector2fDataContainer(4));
  Pointer<TriMesh> clone = static_cast<TriMesh*>(mesh->Clone());
  ASSERT_NE(clone.Get(), nullptr);
  EXPECT_EQ(&clone->GetTypeRecord(), &TriMesh::TYPE);
  EXPECT_EQ(clone->GetVertexContainer(), mesh->GetVertexContainer());
  EXPECT_EQ(clone->GetNormalContainer(), mesh->GetNormalContainer());
  EXPECT_EQ(clone->GetTextureContainer(2), mesh->GetTextureContainer(2));
  EXPECT_EQ(clone->GetIndexContainer(), mesh->GetIndexContainer());
  EXPECT_EQ(clone->GetSmoothingGroups(), mesh->GetSmoothingGroups());
  EXPECT_EQ(clone->GetPrimitiveType(), TriMesh::TRIANGLE_STRIP);
  EXPECT_EQ(clone->GetTriangleQuantity(), 2);
  // A write through the original shows up in the clone, which confirms the container is shared.
  mesh->GetVertexContainer()->Set(1, Vector3f(9, 9, 9));
  EXPECT_EQ(*clone->GetVertexContainer()->At(1), Vector3f(9, 9, 9));
}

TEST(TriMesh, TheIndicesGetStaticUsageAndTheGroupsNone) {
  std::vector<int32_t> indices(300, 0);
  Pointer<TriMesh> mesh = new TriMesh();
  mesh->SetIndexContainer(Ints(indices));
  mesh->SetSmoothingGroups(Ints(std::vector<int32_t>(100, 1)));
  // The indices are set to STATIC usage and the smoothing groups to NONE.
  mesh->SelectBufferUsage();
  EXPECT_EQ(mesh->GetIndexContainer()->GetUsage(), SmartDataContainer::STATIC);
  EXPECT_EQ(mesh->GetSmoothingGroups()->GetUsage(), SmartDataContainer::NONE);
}

TEST(TriMeshText, CountTypeNameAndContainers) {
  struct Row {
    int32_t type;
    const char* line;
  };
  // Known type values print by name: 5 strip, 4 list, 9 polygon. An unknown value such as 12
  // prints as its number.
  const Row rows[] = {
      {5, "primitive type = TRIANGLE_STRIP"},
      {4, "primitive type = TRIANGLES"},
      {9, "primitive type = POLYGON"},
      {12, "primitive type = 12"},
  };
  for (const Row& row : rows) {
    Pointer<TriMesh> mesh = Square(nullptr);
    mesh->SetPrimitiveType(row.type);
    std::unique_ptr<TextTree> tree = mesh->BuildTextTree(true);
    EXPECT_STREQ(tree->GetString(0), "ZelTriMesh");
    EXPECT_STREQ(tree->GetString(1), "triangle quantity = 2");
    EXPECT_STREQ(tree->GetString(2), row.line);
    // The Geometry part and the indices; the empty-by-null groups give no child.
    EXPECT_EQ(tree->GetChildCount(), 2);
  }
  Pointer<TriMesh> grouped = Square(Ints({3, 3}));
  // Non-null smoothing groups add a third child to the tree.
  EXPECT_EQ(grouped->BuildTextTree(true)->GetChildCount(), 3);
}
