// Picking: the ray-triangle test against a table of rays, meshes picked in their world frame,
// and hits gathered through a hierarchy in traversal order.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/foundation/matrix3f.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/node.h"
#include "engine/scene/pick_hit.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/tri_mesh_pick_hit.h"

using namespace zel;

namespace {

SmartIntDataContainer* Ints(const std::vector<int32_t>& values) {
  auto* c = new SmartIntDataContainer(static_cast<int32_t>(values.size()));
  c->Elements() = values;
  return c;
}

TriMesh* MeshOf(const std::vector<Vector3f>& points, const std::vector<int32_t>& indices,
                int32_t triangles, int32_t type = TriMesh::TRIANGLES) {
  auto* vertices = new SmartVector3fDataContainer(static_cast<int32_t>(points.size()));
  vertices->Elements() = points;
  auto* mesh = new TriMesh(static_cast<int32_t>(points.size()), vertices, nullptr, nullptr, nullptr,
                           triangles, Ints(indices), nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr);
  mesh->SetPrimitiveType(type);
  return mesh;
}

TriMesh* UnitTriangle() { return MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 1); }

const TriMeshPickHit& AsMeshHit(const std::unique_ptr<PickHit>& hit) {
  return static_cast<const TriMeshPickHit&>(*hit);
}

// Picks the unit triangle's mesh from its parent (which prunes by the bounds) and from the
// mesh alone (which tests the triangle): the ray meets it at (0.25, 0.25) of its model frame
// with parameter 1, and a ray along (0, 0, -1) from `elsewhere` meets nothing.
void ExpectUnitTrianglePickedAtItsQuarter(Node& parent, TriMesh& mesh, const Vector3f& origin,
                                          const Vector3f& direction, const Vector3f& elsewhere) {
  Spatial* const picked_from[] = {&parent, &mesh};
  for (Spatial* picked : picked_from) {
    SCOPED_TRACE(picked == &mesh ? "the mesh" : "its parent");
    std::vector<std::unique_ptr<PickHit>> hits;
    picked->Pick(origin, direction, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->GetObject(), &mesh);
    EXPECT_NEAR(hits[0]->GetT(), 1.0f, 1e-5f);
    EXPECT_NEAR(AsMeshHit(hits[0]).GetB1(), 0.25f, 1e-5f);
    EXPECT_NEAR(AsMeshHit(hits[0]).GetB2(), 0.25f, 1e-5f);
    hits.clear();
    picked->Pick(elsewhere, Vector3f(0, 0, -1), hits);
    EXPECT_TRUE(hits.empty()) << "nothing is drawn there";
  }
}

}  // namespace

TEST(RayTriangle, RaysAgainstTheUnitTriangle) {
  struct Row {
    const char* name;
    Vector3f origin, direction, v0, v1, v2;
    bool hit;
    float t, b0, b1, b2;
  };
  const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  const Row rows[] = {
      {"straight down", {0.25f, 0.25f, 1}, {0, 0, -1}, a, b, c, true, 1, 0.5f, 0.25f, 0.25f},
      {"behind the origin", {0.25f, 0.25f, -1}, {0, 0, -1}, a, b, c, false, 0, 0, 0, 0},
      {"from below, upwards", {0.25f, 0.25f, -1}, {0, 0, 1}, a, b, c, true, 1, 0.5f, 0.25f, 0.25f},
      {"parallel in the plane", {-1, 0.25f, 0}, {1, 0, 0}, a, b, c, false, 0, 0, 0, 0},
      // u + v = det on the edge between V1 and V2.
      {"on the edge V1-V2", {0.5f, 0.5f, 1}, {0, 0, -1}, a, b, c, true, 1, 0, 0.5f, 0.5f},
      {"just past that edge", {0.51f, 0.5f, 1}, {0, 0, -1}, a, b, c, false, 0, 0, 0, 0},
      {"through the corner V0", {0, 0, 2}, {0, 0, -1}, a, b, c, true, 2, 1, 0, 0},
      {"beside the triangle", {-0.1f, 0.5f, 1}, {0, 0, -1}, a, b, c, false, 0, 0, 0, 0},
      {"the reversed winding", {0.25f, 0.25f, 1}, {0, 0, -1}, a, c, b, true, 1, 0.5f, 0.25f, 0.25f},
      // A direction of length 4 quarters the ray parameter.
      {"a long direction", {0.25f, 0.25f, 1}, {0, 0, -4}, a, b, c, true, 0.25f, 0.5f, 0.25f, 0.25f},
      {"slanted", {0, 0, 1}, {0.5f, 0.25f, -1}, a, b, c, true, 1, 0.25f, 0.5f, 0.25f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    float t = -9, b0 = -9, b1 = -9, b2 = -9;
    ASSERT_EQ(
        TriMesh::TestRayTriangle(row.origin, row.direction, row.v0, row.v1, row.v2, t, b0, b1, b2),
        row.hit);
    if (!row.hit) {
      EXPECT_EQ(t, -9.0f);  // nothing written on a miss
      continue;
    }
    EXPECT_NEAR(t, row.t, 1e-6f);
    EXPECT_NEAR(b0, row.b0, 1e-6f);
    EXPECT_NEAR(b1, row.b1, 1e-6f);
    EXPECT_NEAR(b2, row.b2, 1e-6f);
  }
}

TEST(MeshPick, HitsInTriangleOrderWithTheirWeights) {
  // Two stacked triangles: z = 0 and z = -1, in that order; the ray meets both.
  Pointer<TriMesh> mesh = MeshOf(
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}}, {3, 4, 5, 0, 1, 2}, 2);
  std::vector<std::unique_ptr<PickHit>> hits;
  mesh->Pick(Vector3f(0.25f, 0.5f, 1), Vector3f(0, 0, -1), hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0]->GetObject(), mesh.Get());
  EXPECT_EQ(AsMeshHit(hits[0]).GetTriangle(), 0);
  EXPECT_FLOAT_EQ(hits[0]->GetT(), 2.0f);  // not sorted by t
  EXPECT_EQ(AsMeshHit(hits[1]).GetTriangle(), 1);
  EXPECT_FLOAT_EQ(hits[1]->GetT(), 1.0f);
  EXPECT_FLOAT_EQ(AsMeshHit(hits[1]).GetB0(), 0.25f);
  EXPECT_FLOAT_EQ(AsMeshHit(hits[1]).GetB1(), 0.25f);
  EXPECT_FLOAT_EQ(AsMeshHit(hits[1]).GetB2(), 0.5f);
}

TEST(MeshPick, OnlyListsAndStripsWithTrianglesArePicked) {
  struct Row {
    const char* name;
    int32_t type;
    int32_t triangles;
    size_t hits;
  };
  const Row rows[] = {
      {"list", TriMesh::TRIANGLES, 1, 1},
      // Strip triangles 0 (0, 1, 2) and 1 (1, 2, 3) without swapping: both under the ray.
      {"strip", TriMesh::TRIANGLE_STRIP, 2, 2},
      {"fan", TriMesh::TRIANGLE_FAN, 1, 0},
      {"no triangles", TriMesh::TRIANGLES, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<TriMesh> mesh = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 1, 2, 3, 0, 0},
                                   row.triangles, row.type);
    std::vector<std::unique_ptr<PickHit>> hits;
    mesh->Pick(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, -1), hits);
    EXPECT_EQ(hits.size(), row.hits);
  }
}

TEST(MeshPick, TheRayIsTakenIntoTheMeshsWorldFrame) {
  struct Row {
    const char* name;
    Quaternion rotate;
    Vector3f translate;
    float scale;
    Vector3f origin, direction;
    float t, b1, b2;
  };
  const Quaternion quarter_z = Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1));
  const Row rows[] = {
      // World triangle (10, 0, 0), (12, 0, 0), (10, 2, 0).
      {"moved and scaled",
       Quaternion(),
       {10, 0, 0},
       2,
       {10.5f, 0.5f, 5},
       {0, 0, -1},
       5,
       0.25f,
       0.25f},
      // World triangle (0, 0, 0), (0, 1, 0), (-1, 0, 0).
      {"turned a quarter about z",
       quarter_z,
       {0, 0, 0},
       1,
       {-0.25f, 0.25f, 1},
       {0, 0, -1},
       1,
       0.25f,
       0.25f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<TriMesh> mesh = UnitTriangle();
    mesh->SetLocalRotate(row.rotate);
    mesh->SetLocalTranslate(row.translate);
    mesh->SetLocalScale(Vector3f(row.scale, row.scale, row.scale));
    mesh->UpdateWorldState(0.0f);
    std::vector<std::unique_ptr<PickHit>> hits;
    mesh->Pick(row.origin, row.direction, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0]->GetT(), row.t, 1e-5f);
    EXPECT_NEAR(AsMeshHit(hits[0]).GetB1(), row.b1, 1e-5f);
    EXPECT_NEAR(AsMeshHit(hits[0]).GetB2(), row.b2, 1e-5f);
    // The untransformed triangle is not there any more.
    hits.clear();
    mesh->Pick(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, -1), hits);
    EXPECT_TRUE(hits.empty());
  }
  Pointer<TriMesh> flat = UnitTriangle();
  flat->SetLocalScale(Vector3f(0, 0, 0));
  flat->UpdateWorldState(0.0f);
  std::vector<std::unique_ptr<PickHit>> hits;
  flat->Pick(Vector3f(0, 0, 1), Vector3f(0, 0, -1), hits);
  EXPECT_TRUE(hits.empty());
}

TEST(HierarchyPick, HitsComeInTraversalOrderBelowTheBoundsTheRayMeets) {
  // root -> (group -> (far, near), beside). far sits at z = -5, near at z = 0, beside at x = 50.
  Pointer<Node> root = new Node();
  Pointer<Node> group = new Node();
  Pointer<TriMesh> far = UnitTriangle();
  Pointer<TriMesh> near = UnitTriangle();
  Pointer<TriMesh> beside = UnitTriangle();
  struct Placement {
    TriMesh* mesh;
    Vector3f translate;
  };
  for (const Placement& p : {Placement{far.Get(), {0, 0, -5}}, Placement{near.Get(), {0, 0, 0}},
                             Placement{beside.Get(), {50, 0, 0}}}) {
    p.mesh->SetLocalTranslate(p.translate);
  }
  root->SetChild(0, group.Get());
  root->SetChild(1, beside.Get());
  group->SetChild(0, far.Get());
  group->SetChild(1, near.Get());
  root->UpdateWorldState(0);
  root->UpdateWorldBound();

  std::vector<std::unique_ptr<PickHit>> hits;
  root->Pick(Vector3f(0.25f, 0.25f, 10), Vector3f(0, 0, -1), hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0]->GetObject(), far.Get());
  EXPECT_FLOAT_EQ(hits[0]->GetT(), 15.0f);
  EXPECT_EQ(hits[1]->GetObject(), near.Get());
  EXPECT_FLOAT_EQ(hits[1]->GetT(), 10.0f);

  hits.clear();
  root->Pick(Vector3f(50.25f, 0.25f, 10), Vector3f(0, 0, -1), hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->GetObject(), beside.Get());

  // Pointing away from the root's bound: nothing, although the meshes would be met behind.
  hits.clear();
  root->Pick(Vector3f(0.25f, 0.25f, 10), Vector3f(0, 0, 1), hits);
  EXPECT_TRUE(hits.empty());
}

TEST(HierarchyPick, TheRayFindsTheTriangleWhereItIsDrawn) {
  // The unit triangle below a placed parent, picked through the hierarchy (which prunes by
  // the bounds) and on the mesh alone (which tests the triangle), along (0, 0, -1).
  const Quaternion quarter_z = Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1));
  struct Row {
    const char* name;
    Vector3f parent_translate;
    Quaternion parent_rotate;
    float parent_scale;
    Vector3f offset_translate;
    Vector3f through_triangle;
    Vector3f elsewhere;
  };
  const Row rows[] = {
      {"under a parent moved by 10", {10, 0, 0}, {}, 1, {}, {10.25f, 0.25f, 1},
       {0.25f, 0.25f, 1}},
      {"drawn at an offset", {10, 0, 0}, {}, 1, {0, 5, 0}, {10.25f, 5.25f, 1},
       {10.25f, 0.25f, 1}},
      // The triangle (0, 0, 0), (0, 2, 0), (-2, 0, 0); the ray's parameter is the same.
      {"under a parent turned a quarter and doubled", {}, quarter_z, 2, {}, {-0.5f, 0.5f, 1},
       {0.25f, 0.25f, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<Node> parent = new Node();
    parent->SetLocalTranslate(row.parent_translate);
    parent->SetLocalRotate(row.parent_rotate);
    parent->SetLocalScale(Vector3f(row.parent_scale, row.parent_scale, row.parent_scale));
    Pointer<TriMesh> mesh = UnitTriangle();
    mesh->SetOffsetTranslate(row.offset_translate);
    parent->SetChild(0, mesh.Get());
    parent->UpdateWorldState(0.0f);
    parent->UpdateWorldBound();
    ExpectUnitTrianglePickedAtItsQuarter(*parent, *mesh, row.through_triangle,
                                         Vector3f(0, 0, -1), row.elsewhere);
  }
}

TEST(HierarchyPick, TheRayFindsATriangleDrawnUnderAnUnevenScale) {
  // Each row draws the unit triangle where no uniform scale can put it; the ray meets it at
  // (0.25, 0.25) of its model frame. "elsewhere" is where the world triple would put that
  // point (or, for the offset, a point drawn outside the triangle that the triple would find).
  const Quaternion quarter_z = Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1));
  struct Row {
    const char* name;
    Vector3f parent_scale;
    Vector3f local_translate;
    Quaternion local_rotate;
    Vector3f offset_scale;
    Vector3f origin, direction;
    Vector3f elsewhere;
  };
  const Row rows[] = {
      // Drawn (1, 4, 0), (2, 4, 0), (1, 8, 0); the triple says (4, 4, 0), scale 4.
      {"a child at (1, 1, 0) under a parent scaled (1, 4, 1)", {1, 4, 1}, {1, 1, 0}, {},
       {1, 1, 1}, {1.25f, 5, 1}, {0, 0, -1}, {5, 5, 1}},
      // The same triangle met slanted: from (1.25, 4, 1) along (0, 1, -1) to (1.25, 5, 0).
      {"a slanted ray", {1, 4, 1}, {1, 1, 0}, {}, {1, 1, 1}, {1.25f, 4, 1}, {0, 1, -1},
       {5, 5, 1}},
      // Turned a quarter about z first: drawn (1, 4, 0), (1, 8, 0), (0, 4, 0).
      {"a turned child under that parent", {1, 4, 1}, {1, 1, 0}, quarter_z, {1, 1, 1},
       {0.75f, 5, 1}, {0, 0, -1}, {3, 5, 1}},
      // Its own offset stretches x by 2: drawn (0, 0, 0), (2, 0, 0), (0, 1, 0).
      {"an offset scaled (2, 1, 1)", {1, 1, 1}, {}, {}, {2, 1, 1}, {0.5f, 0.25f, 1}, {0, 0, -1},
       {1.5f, 0.5f, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<Node> parent = new Node();
    parent->SetLocalScale(row.parent_scale);
    Pointer<TriMesh> mesh = UnitTriangle();
    mesh->SetLocalTranslate(row.local_translate);
    mesh->SetLocalRotate(row.local_rotate);
    mesh->SetOffsetScale(row.offset_scale);
    parent->SetChild(0, mesh.Get());
    parent->UpdateWorldState(0.0f);
    parent->UpdateWorldBound();
    ExpectUnitTrianglePickedAtItsQuarter(*parent, *mesh, row.origin, row.direction,
                                         row.elsewhere);
  }
}

TEST(HierarchyPick, WorldSpaceDataIsPickedWhereItsVerticesLie) {
  // Vertices written in world space are drawn under the identity, whatever the parent: moved
  // by 10, turned a quarter about z and doubled, it would otherwise take the triangle's corner
  // (0.25, 0.25, 0) to (9.5, 0.5, 0).
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(10, 0, 0));
  parent->SetLocalRotate(Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1)));
  parent->SetLocalScale(Vector3f(2, 2, 2));
  Pointer<TriMesh> mesh = UnitTriangle();
  mesh->SetWorldSpaceData(true);
  parent->SetChild(0, mesh.Get());
  parent->UpdateWorldState(0.0f);
  parent->UpdateWorldBound();
  Spatial* const picked_from[] = {parent.Get(), mesh.Get()};
  for (Spatial* picked : picked_from) {
    SCOPED_TRACE(picked == mesh.Get() ? "the mesh" : "its parent");
    std::vector<std::unique_ptr<PickHit>> hits;
    picked->Pick(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, -1), hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->GetObject(), mesh.Get());
    EXPECT_NEAR(hits[0]->GetT(), 1.0f, 1e-6f);
    EXPECT_NEAR(AsMeshHit(hits[0]).GetB1(), 0.25f, 1e-6f);
    EXPECT_NEAR(AsMeshHit(hits[0]).GetB2(), 0.25f, 1e-6f);
    hits.clear();
    picked->Pick(Vector3f(9.5f, 0.5f, 1), Vector3f(0, 0, -1), hits);
    EXPECT_TRUE(hits.empty());
  }
}

TEST(HierarchyPick, AHitKeepsItsMeshAlive) {
  std::vector<std::unique_ptr<PickHit>> hits;
  {
    Pointer<TriMesh> mesh = UnitTriangle();
    mesh->Pick(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, -1), hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(mesh->GetReferenceCount(), 2);
  }
  ASSERT_NE(hits[0]->GetObject(), nullptr);
  EXPECT_EQ(hits[0]->GetObject()->GetReferenceCount(), 1);
  EXPECT_EQ(AsMeshHit(hits[0]).GetTriangle(), 0);
  hits.clear();
}
