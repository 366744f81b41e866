// The Bezier mesh: tessellation into the inner mesh, levels it refuses, picking, search, text
// trees and stream round trips of every surface class.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/node.h"
#include "engine/scene/pick_hit.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/surfaces/bezier_cylinder2.h"
#include "engine/surfaces/bezier_cylinder3.h"
#include "engine/surfaces/bezier_mesh.h"
#include "engine/surfaces/bezier_mesh_pick_hit.h"
#include "engine/surfaces/bezier_rectangle2.h"
#include "engine/surfaces/bezier_rectangle3.h"
#include "engine/surfaces/bezier_triangle2.h"
#include "engine/surfaces/bezier_triangle3.h"
#include "tests/scene/scene_test_util.h"
#include "tests/surfaces/bezier_reference.h"

using namespace zel;
using namespace surfaces_test;

namespace {

// A ray down z from (x, y, 5) and the patch it meets (-1: none).
struct PatchRay {
  float x, y;
  int32_t patch;
};

// Picks from whatever node it is given, often a parent, and casts the single hit to
// BezierMeshPickHit, which relies on the Bezier mesh being the only pickable object under that
// node in every caller here.
void ExpectPatchPickedDownZ(Node& picked, const PatchRay& ray) {
  SCOPED_TRACE(testing::Message() << "ray through " << ray.x << ", " << ray.y);
  std::vector<std::unique_ptr<PickHit>> hits;
  picked.Pick(Vector3f(ray.x, ray.y, 5.0f), Vector3f(0.0f, 0.0f, -1.0f), hits);
  if (ray.patch < 0) {
    EXPECT_TRUE(hits.empty());
    return;
  }
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(static_cast<BezierMeshPickHit*>(hits[0].get())->GetPatch(), ray.patch);
  // The ray starts at z = 5 and moves one unit per T along -z, and none of the scales used here
  // move the patches off z = 0, so the hit lies at T = 5.
  EXPECT_NEAR(hits[0]->GetT(), 5.0f, 1e-5f);
}

// Two flat quadratic triangles side by side in z = 0: x 0..2 and x 3..5, y 0..2.
Pointer<BezierMesh> TwoTriangles() {
  auto* positions = new SmartVector3fDataContainer();
  for (float x0 : {0.0f, 3.0f}) {
    // Row r keeps its first 3 - r entries, so the -1 cells are never read: each triangle gets
    // (0,0), (1,0), (2,0), (0,1), (1,1), (0,2), shifted by x0, in that order.
    const float rows[3][3] = {{0, 1, 2}, {0, 1, -1}, {0, -1, -1}};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3 - r; ++c) {
        positions->Elements().emplace_back(x0 + rows[r][c], static_cast<float>(r), 0.0f);
      }
    }
  }
  std::vector<Pointer<BezierPatch>> patches;
  // Patch 0 uses control points 0 to 5 and patch 1 uses 6 to 11, matching the two blocks of six
  // written above.
  patches.push_back(new BezierTriangle2({0, 1, 2, 3, 4, 5}));
  patches.push_back(new BezierTriangle2({6, 7, 8, 9, 10, 11}));
  return new BezierMesh(12, positions, true, nullptr, nullptr, std::move(patches));
}

TEST(BezierMeshTest, TessellatesEveryPatchInOrderAndRefusesLevelsThatDoNotFit) {
  Pointer<BezierMesh> mesh = TwoTriangles();
  TriMesh* inner = mesh->GetMesh();
  ASSERT_NE(inner, nullptr);
  // At level 0 each patch gives one triangle from three vertices: 2 patches, 6 vertices, 2
  // triangles.
  EXPECT_EQ(inner->GetVertexQuantity(), 6);
  EXPECT_EQ(inner->GetTriangleQuantity(), 2);
  ASSERT_TRUE(mesh->SetLevel(1));
  // Level 1 gives each patch 6 vertices and 4 triangles, so the inner mesh holds 12 and 8, with
  // one normal per vertex.
  EXPECT_EQ(inner->GetVertexQuantity(), 12);
  EXPECT_EQ(inner->GetTriangleQuantity(), 8);
  EXPECT_EQ(inner->GetNormalContainer()->GetQuantity(), 12);
  const std::vector<int32_t>& indices = inner->GetIndexContainer()->Elements();
  // Triangles 4 to 7 belong to the second patch, and their indices 12 to 23 must point only into
  // its vertex block 6 to 11. This is what keeps the patches in order in the shared arrays.
  for (size_t k = 12; k < 24; ++k) {
    EXPECT_GE(indices[k], 6);
    EXPECT_LE(indices[k], 11);
  }
  // Vertex 6 opens the second patch's block and is its first corner, (3, 0, 0) from TwoTriangles.
  EXPECT_EQ(*inner->GetVertexContainer()->At(6), Vector3f(3.0f, 0.0f, 0.0f));
  // A refused level must leave the mesh as it was: level 1 and 8 triangles. This holds after each
  // refusal, not just the first.
  for (int32_t level : {-1, 14, 16}) {
    EXPECT_FALSE(mesh->SetLevel(level)) << level;
    EXPECT_EQ(mesh->GetLevel(), 1);
    EXPECT_EQ(inner->GetTriangleQuantity(), 8);
  }
}

TEST(BezierMeshTest, PatchesNamingMissingControlPointsAreNotRead) {
  // Only five positions are stored, while the patch names index 5 and the mesh is told of six
  // points.
  auto* positions = new SmartVector3fDataContainer(5);
  std::vector<Pointer<BezierPatch>> patches;
  patches.push_back(new BezierTriangle2({0, 1, 2, 3, 4, 5}));
  Pointer<BezierMesh> mesh = new BezierMesh(6, positions, false, nullptr, nullptr,
                                            std::move(patches));
  // The counts stay, so the ranges of later patches do not move; nothing was written.
  ASSERT_NE(mesh->GetMesh(), nullptr);
  EXPECT_EQ(mesh->GetMesh()->GetTriangleQuantity(), 1);
  for (int32_t index : mesh->GetMesh()->GetIndexContainer()->Elements()) EXPECT_EQ(index, 0);
}

TEST(BezierMeshTest, PickReportsThePatchAndItsOwnTriangle) {
  Pointer<BezierMesh> mesh = TwoTriangles();
  ASSERT_TRUE(mesh->SetLevel(1));
  // The world state and bound are brought up to date before picking, because the second pick below
  // counts on the bound to reject the ray.
  mesh->UpdateWorldState(0.0f);
  mesh->UpdateWorldBound();
  std::vector<std::unique_ptr<PickHit>> hits;
  // (3.2, 0.2) lies in the second patch, which spans x 3..5, just inside its first corner.
  mesh->Pick(Vector3f(3.2f, 0.2f, 5.0f), Vector3f(0.0f, 0.0f, -1.0f), hits);
  ASSERT_EQ(hits.size(), 1u);
  auto* hit = static_cast<BezierMeshPickHit*>(hits[0].get());
  EXPECT_EQ(hit->GetPatch(), 1);
  EXPECT_EQ(hit->GetTriangle(), 0);
  EXPECT_NEAR(hit->GetT(), 5.0f, 1e-5f);
  hits.clear();
  // Outside the world bound nothing is tested.
  mesh->Pick(Vector3f(30.0f, 0.2f, 5.0f), Vector3f(0.0f, 0.0f, -1.0f), hits);
  EXPECT_TRUE(hits.empty());
}

TEST(BezierMeshTest, PickFindsThePatchesWhereTheyAreDrawn) {
  // Below a parent moved to z = -5 and drawn 10 further along x by its offset placement.
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(0.0f, 0.0f, -5.0f));
  Pointer<BezierMesh> mesh = TwoTriangles();
  ASSERT_TRUE(mesh->SetLevel(1));
  mesh->SetOffsetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
  parent->SetChild(0, mesh.Get());
  // The parent's translate puts the patches at z = -5, and the offset moves them to x 10..12 and
  // 13..15. A ray from z = 5 at x 13.2 meets model point (3.2, 0.2) in patch 1 after T = 10.
  parent->UpdateWorldState(0.0f);
  parent->UpdateWorldBound();
  std::vector<std::unique_ptr<PickHit>> hits;
  parent->Pick(Vector3f(13.2f, 0.2f, 5.0f), Vector3f(0.0f, 0.0f, -1.0f), hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(static_cast<BezierMeshPickHit*>(hits[0].get())->GetPatch(), 1);
  EXPECT_NEAR(hits[0]->GetT(), 10.0f, 1e-5f);
  hits.clear();
  mesh->Pick(Vector3f(3.2f, 0.2f, 5.0f), Vector3f(0.0f, 0.0f, -1.0f), hits);
  EXPECT_TRUE(hits.empty()) << "nothing is drawn where the patches are stored";
}

TEST(BezierMeshTest, PickFindsScaledPatchesWhereTheyAreDrawn) {
  // Doubled by its own scale or its parent's, the patches are drawn over x 0..4 and 6..10.
  struct Case {
    const char* what;
    Vector3f own_scale, parent_scale;
  };
  const Case cases[] = {
      {"its own scale", {2, 2, 2}, {1, 1, 1}},
      {"its parent's scale", {1, 1, 1}, {2, 2, 2}},
  };
  // (7, 0.4) is model (3.5, 0.2) in the second patch; (3.2, 0.2) is model (1.6, 0.1) in the
  // first, though stored coordinates would put it in the second; (5.5, 0.2) falls between them.
  const PatchRay rays[] = {{7.0f, 0.4f, 1}, {3.2f, 0.2f, 0}, {5.5f, 0.2f, -1}};
  // Each case builds a fresh parent and mesh, so no scale or world state carries over from the
  // case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pointer<Node> parent = new Node();
    parent->SetLocalScale(c.parent_scale);
    Pointer<BezierMesh> mesh = TwoTriangles();
    mesh->SetLocalScale(c.own_scale);
    parent->SetChild(0, mesh.Get());
    parent->UpdateWorldState(0.0f);
    parent->UpdateWorldBound();
    for (const PatchRay& ray : rays) ExpectPatchPickedDownZ(*parent, ray);
  }
}

TEST(BezierMeshTest, PickFindsPatchesDrawnUnderAnUnevenScale) {
  // At (1, 1, 0) under a parent scaled (1, 4, 1), the patches are drawn over (1, 4), (3, 4),
  // (1, 12) and (4, 4), (6, 4), (4, 12); the world triple would say (4, 4, 0) and scale 4.
  Pointer<Node> parent = new Node();
  parent->SetLocalScale(Vector3f(1.0f, 4.0f, 1.0f));
  Pointer<BezierMesh> mesh = TwoTriangles();
  // The translate is applied inside the parent's scale, so model point (x, y) is drawn at (1 + x,
  // 4 + 4y). For example, corner (0, 2) lands at (1, 12).
  mesh->SetLocalTranslate(Vector3f(1.0f, 1.0f, 0.0f));
  parent->SetChild(0, mesh.Get());
  parent->UpdateWorldState(0.0f);
  parent->UpdateWorldBound();
  // (1.5, 5) is model (0.5, 0.25) in the first patch; (4.5, 6) is model (3.5, 0.5) in the
  // second; (3.5, 5) is model (2.5, 0.25), between them.
  const PatchRay rays[] = {{1.5f, 5.0f, 0}, {4.5f, 6.0f, 1}, {3.5f, 5.0f, -1}};
  // A ray at (3.5, 5) maps to model x 2.5, which lies past the first patch's right end at 2 and
  // before the second's start at 3, so no hit is expected.
  for (const PatchRay& ray : rays) ExpectPatchPickedDownZ(*parent, ray);
}

TEST(BezierMeshTest, FindsAPatchByName) {
  Pointer<BezierMesh> mesh = TwoTriangles();
  mesh->GetPatch(1)->SetName("second");
  // The name is looked up across the mesh's own objects. Exactly one match shows that neither the
  // other patch nor the inner mesh is reported.
  EXPECT_EQ(mesh->FindByName("second"), mesh->GetPatch(1));
  std::vector<Object*> found;
  mesh->FindAllByName("second", found);
  EXPECT_EQ(found.size(), 1u);
}

TEST(BezierMeshTest, TextTreesPrintTheFields) {
  Pointer<BezierPatch> patch = new BezierCylinder3({0, 1, 2, 3, 4, 5, 6, 7});
  // The patch's tree has one child, which expands into the family line and then its base class's
  // fields. The indices are printed run together, as 01234567.
  std::unique_ptr<TextTree> tree = patch->BuildTextTree(true);
  ASSERT_EQ(tree->GetChildCount(), 1);
  std::unique_ptr<TextTree> family = tree->GetChild(0)->BuildExpanded();
  EXPECT_STREQ(family->GetString(1), "cyln level = 0");
  std::unique_ptr<TextTree> base = family->GetChild(0)->BuildExpanded();
  EXPECT_STREQ(base->GetString(1), "degree = 3");
  EXPECT_STREQ(base->GetString(2), "index quantity = 8");
  EXPECT_STREQ(base->GetString(3), "indices = 01234567");

  // A mesh with no control points and no patches still builds an inner mesh, which then has no
  // vertices.
  Pointer<BezierMesh> empty = new BezierMesh(0, new SmartVector3fDataContainer(), false,
                                             nullptr, nullptr, {});
  std::unique_ptr<TextTree> mesh_tree = empty->BuildTextTree(true);
  EXPECT_STREQ(mesh_tree->GetString(1), "patch quantity = 0");
  EXPECT_STREQ(mesh_tree->GetString(2), "tessellation level = 0");
  EXPECT_EQ(mesh_tree->GetChild(2)->GetChildCount(), 0);
  EXPECT_EQ(empty->GetMesh()->GetVertexQuantity(), 0);
}

TEST(BezierMeshTest, EveryClassRoundTripsThroughTheStream) {
  // Loading creates objects by these keys, so each key is checked for a registered factory before
  // anything is saved.
  for (const char* key : {"ZelBezierPatch", "ZelBezierTriangle", "ZelBezierRectangle",
                          "ZelBezierCylinder"}) {
    const FactoryEntry* entry = FactoryMap::Find(key);
    ASSERT_NE(entry, nullptr) << key;
  }
  auto* positions = new SmartVector3fDataContainer();
  // CurvedNet(16, 4) gives a 4 by 4 net, and each patch below takes a subset of its 16 indices:
  // triangles up to the diagonal, rectangles over a block, cylinders over the net's first and last
  // rows.
  positions->Elements() = CurvedNet(16, 4);
  std::vector<Pointer<BezierPatch>> patches;
  std::vector<int32_t> all(16);
  std::iota(all.begin(), all.end(), 0);
  patches.push_back(new BezierTriangle2({0, 1, 2, 4, 5, 8}));
  patches.push_back(new BezierTriangle3({0, 1, 2, 3, 4, 5, 6, 8, 9, 12}));
  patches.push_back(new BezierRectangle2({0, 1, 2, 4, 5, 6, 8, 9, 10}));
  patches.push_back(new BezierRectangle3(all));
  auto* cylinder2 = new BezierCylinder2({0, 1, 2, 4, 5, 6});
  // A cylinder level other than the default, so that this field has to survive the stream too.
  cylinder2->SetCylinderLevel(2);
  patches.push_back(cylinder2);
  patches.push_back(new BezierCylinder3({0, 1, 2, 3, 12, 13, 14, 15}));
  // A patch with an empty index list and a name, so that an empty list and a patch's name are both
  // saved and loaded.
  patches.push_back(new BezierRectangle2(std::vector<int32_t>{}));
  patches.back()->SetName("no indices");
  Pointer<BezierMesh> mesh = new BezierMesh(16, positions, true, nullptr, nullptr,
                                            std::move(patches));
  // Level 2 is set before saving, so the round trip covers a tessellated state rather than level
  // 0.
  ASSERT_TRUE(mesh->SetLevel(2));
  zel_test::ExpectRoundTrip({mesh.Get()});
}

TEST(BezierMeshTest, ALoadedMeshKeepsItsStoredTessellation) {
  Pointer<BezierMesh> mesh = TwoTriangles();
  std::vector<uint8_t> current = zel_test::SaveObjects({mesh.Get()});
  zel::SceneStream loaded;
  ASSERT_TRUE(zel_test::LoadBytes(loaded, current));
  ASSERT_EQ(loaded.GetTopLevelCount(), 1);
  auto* again = static_cast<BezierMesh*>(Object::CastTo(loaded.GetTopLevel(0), BezierMesh::TYPE));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetPatchQuantity(), 2);
  ASSERT_NE(again->GetMesh(), nullptr);
  // Six vertices is the level-0 count for two triangle patches (see the first test), so the loaded
  // mesh comes back with a built inner mesh.
  EXPECT_EQ(again->GetMesh()->GetVertexQuantity(), 6);
}

// A Bezier mesh record made by hand, with the three values that streams of 1.01 and older
// store after the patch count: the mesh (1) with six control points (2), one quadratic
// triangle (3) and its inner mesh (4), stored at level 1.
std::vector<uint8_t> BezierMeshFile(const char* version, bool unused_values) {
  zel_test::StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelBezierMesh", 1, "patchwork", 0, 1, 0);
  zel_test::WriteSpatialPart(b, zel_test::SpatialPart());
  b.Int32(6).Float(1).Float(1).Float(0).Float(2);  // vertex quantity, bound
  b.UInt32(2);                                     // control positions
  // Eleven zero links: no other containers are attached to the mesh.
  for (int i = 0; i < 11; ++i) b.UInt32(0);        // no other containers
  b.Int32(1);                                      // patch quantity
  // Written only for old records. The test expects the loaded mesh to save the same bytes as one
  // loaded from a record without them.
  if (unused_values) b.Int32(7).Int32(8).Int32(9);
  b.Int32(1);                                      // level
  // Links 3 and 4 match the object ids of the patch and inner mesh parts written below.
  b.UInt32(3).UInt32(4);                           // the patch, the mesh
  b.ObjectPart("ZelSmartVector3fDataContainer", 2, "", 0, 2, 0);
  b.Int32(6);
  // Six points in the row-by-row order of a quadratic triangle net, all in z = 0.
  const float points[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
  for (const auto& p : points) b.Float(p[0]).Float(p[1]).Float(0);
  b.ObjectPart("ZelBezierTriangle2", 3, "corner", 0, 3, 0);
  // The values 2 and 6 come first, then indices 0 to 5, which the test expects back from
  // GetIndices.
  b.Int32(2).Int32(6);
  for (int32_t i = 0; i < 6; ++i) b.Int32(i);
  b.ObjectPart("ZelTriMesh", 4, "", 0, 4, 0);
  zel_test::WriteSpatialPart(b, zel_test::SpatialPart());
  b.Int32(0).Float(0).Float(0).Float(0).Float(0);
  for (int i = 0; i < 12; ++i) b.UInt32(0);
  b.Int32(0).Int32(4).UInt32(0).UInt32(0);  // no triangles, a triangle list, no indices
  // The header for the given version goes first, followed by the record's bytes.
  std::vector<uint8_t> file = zel_test::StreamBuilder::Header(version);
  file.insert(file.end(), b.bytes.begin(), b.bytes.end());
  return file;
}

TEST(BezierMeshTest, AnOldRecordWithItsUnusedValuesLoadsLikeTheCurrentOne) {
  SceneStream current;
  const std::vector<uint8_t> current_file = BezierMeshFile("1.06", false);
  ASSERT_TRUE(current.LoadFileFromMemory(current_file.data(),
                                         static_cast<int32_t>(current_file.size())));
  // Both older versions carry the three extra values. Each must load into a mesh with the same
  // name, level, patch and container as the current record.
  for (const char* version : {"1.01", "1.00"}) {
    SCOPED_TRACE(version);
    SceneStream old;
    const std::vector<uint8_t> old_file = BezierMeshFile(version, true);
    ASSERT_TRUE(old.LoadFileFromMemory(old_file.data(), static_cast<int32_t>(old_file.size())));
    ASSERT_EQ(old.GetTopLevelCount(), 1);
    auto* mesh = static_cast<BezierMesh*>(Object::CastTo(old.GetTopLevel(0), BezierMesh::TYPE));
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "patchwork");
    EXPECT_EQ(mesh->GetLevel(), 1);
    ASSERT_EQ(mesh->GetPatchQuantity(), 1);
    ASSERT_NE(mesh->GetPatch(0), nullptr);
    EXPECT_STREQ(mesh->GetPatch(0)->GetName(), "corner");
    EXPECT_EQ(mesh->GetPatch(0)->GetIndices(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_NE(mesh->GetVertexContainer(), nullptr);
    EXPECT_EQ(mesh->GetVertexContainer()->GetQuantity(), 6);
    EXPECT_NE(mesh->GetMesh(), nullptr);
    // The same object as the current record gives: both save to the same bytes.
    EXPECT_EQ(zel_test::SaveObjects({mesh}), zel_test::SaveObjects({current.GetTopLevel(0)}));
  }
  // The current record carries no such values.
  const std::vector<uint8_t> saved = zel_test::SaveObjects({current.GetTopLevel(0)});
  EXPECT_EQ(saved, std::vector<uint8_t>(current_file.begin() + 21, current_file.end()));
}

}  // namespace
