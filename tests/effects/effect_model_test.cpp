// The model effect without a context: its record, its chain after a load, its text tree,
// which index data it lets through to OpenGL and when it goes through them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/effects/effect_model.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "tests/effects/quad_mesh.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;
using effects_test::MakeQuadMesh;
using zel_test::StreamBuilder;

namespace {

// Each test checks the result against null before using it, so a record of another type or a
// failed load stops the test instead of reading a wrong object.
EffectModel* AsModel(Object* object) {
  return static_cast<EffectModel*>(Object::CastTo(object, EffectModel::TYPE));
}

}  // namespace

TEST(EffectModel, LoadsItsTargetAndChainFromTwoWordsAfterTheObjectPart) {
  // A -> B, both drawing from a node; nothing follows the two references.
  StreamBuilder b;
  b.TopLevel();
  // EffectPart takes the target's id, then the next effect's id; B's 0 there is what leaves its
  // next effect null.
  b.ObjectPart("ZelEffectModel", 0x10, "A", 0, 1, 0).EffectPart(0x30, 0x20);
  b.ObjectPart("ZelEffectModel", 0x20, "B", 0, 2, 0).EffectPart(0x30, 0);
  zel_test::NodeRecord(b, "ZelNode", 0x30, {});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  EffectModel* a = AsModel(stream.GetTopLevel(0));
  ASSERT_NE(a, nullptr);
  EffectModel* second = AsModel(a->GetNext());
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->GetName(), "B");
  ASSERT_NE(a->GetTarget(), nullptr);
  EXPECT_TRUE(Object::DerivesFrom(a->GetTarget(), Node::TYPE));
  EXPECT_EQ(second->GetTarget(), a->GetTarget());
  EXPECT_EQ(second->GetNext(), nullptr);
  EXPECT_EQ(a->GetEffectType(), 0);
  // The two references written after the object part are the 8 bytes the model effect adds to the
  // object's size on disk.
  EXPECT_EQ(a->GetDiskSize(), a->Object::GetDiskSize() + 8);
  EXPECT_EQ(a->GetMemorySize(), 76 + 2);
  // A node is no mesh: the draw reads nothing from it (and needs no context for that).
  EXPECT_TRUE(a->Draw());
  // The model effect offers no clone, so copying a scene cannot duplicate it through this call.
  EXPECT_EQ(a->Clone(), nullptr);
}

TEST(EffectModel, SavesAndLoadsAgainTheSameBytes) {
  Pointer<TriMesh> mesh = MakeQuadMesh(TriMesh::TRIANGLE_STRIP, 2, {0, 1, 2, 3});
  Pointer<EffectModel> first = new EffectModel();
  first->SetName("model");
  Pointer<EffectModel> second = new EffectModel();
  ASSERT_TRUE(mesh->AttachEffectState(first.Get()));
  ASSERT_TRUE(first->SetNext(second.Get()));
  second->SetTarget(mesh.Get());
  // The mesh is saved with the chain attached to it, so the round trip covers both effects and
  // their references back to the mesh.
  zel_test::ExpectRoundTrip({mesh.Get()});

  SceneStream loaded;
  // Only the first effect is saved at the top, yet the mesh it targets and the effect after it
  // come back through its references.
  ASSERT_TRUE(zel_test::LoadBytes(loaded, zel_test::SaveObjects({first.Get()})));
  EffectModel* again = AsModel(loaded.GetTopLevel(0));
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->GetName(), "model");
  auto* target = static_cast<TriMesh*>(Object::CastTo(again->GetTarget(), TriMesh::TYPE));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetPrimitiveType(), TriMesh::TRIANGLE_STRIP);
  ASSERT_NE(AsModel(again->GetNext()), nullptr);
  EXPECT_EQ(again->GetNext()->GetTarget(), target);
}

TEST(EffectModel, ExpandedTreeIsTheHeaderAndTheEffectStatePart) {
  Pointer<EffectModel> effect = new EffectModel();
  effect->SetName("m");
  std::unique_ptr<TextTree> tree = effect->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 1);
  EXPECT_STREQ(tree->GetString(0), "ZelEffectModel <m>");
  ASSERT_EQ(tree->GetChildCount(), 1);
  // rfind with position 0 only matches at the start, so this checks that the child's header begins
  // with the state's type and name.
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelEffectState <m>", 0), 0u);
  std::unique_ptr<TextTree> state = tree->GetChild(0)->BuildExpanded();
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->GetChildCount(), 1);
  EXPECT_EQ(std::string(state->GetChild(0)->GetString(0)).rfind("ZelObject <m>", 0), 0u);
}

TEST(EffectModel, PassesOnlyIndexDataThatFitsTheVertices) {
  struct Row {
    const char* name;
    int32_t primitive_type;
    int32_t triangles;
    std::vector<int32_t> indices;
    int32_t vertex_quantity;
    int32_t expected;
  };
  // The expected count is 3n indices for a list of n triangles and n + 2 for a strip; for example
  // a strip of 3 needs 5 but has 4, so it gives 0. Any index outside 0 to the vertex quantity
  // minus 1 also gives 0, as do quads and points.
  const Row rows[] = {
      {"list of two", TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 3, 2}, 4, 6},
      {"list uses the first 3n of more", TriMesh::TRIANGLES, 1, {0, 1, 2, 3}, 4, 3},
      {"strip of two", TriMesh::TRIANGLE_STRIP, 2, {0, 1, 2, 3}, 4, 4},
      {"list too short", TriMesh::TRIANGLES, 2, {0, 1, 2, 3}, 4, 0},
      {"strip too short", TriMesh::TRIANGLE_STRIP, 3, {0, 1, 2, 3}, 4, 0},
      {"index at the vertex count", TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 4, 2}, 4, 0},
      {"negative index", TriMesh::TRIANGLE_STRIP, 2, {0, -1, 2, 3}, 4, 0},
      {"index past the vertex quantity", TriMesh::TRIANGLES, 1, {0, 1, 3}, 3, 0},
      {"index past the vertex container", TriMesh::TRIANGLES, 1, {0, 4, 2}, 8, 0},
      {"no triangles", TriMesh::TRIANGLES, 0, {0, 1, 2}, 4, 0},
      {"quads", TriMesh::QUADS, 1, {0, 1, 3, 2}, 4, 0},
      {"points", TriMesh::POINTS, 1, {0, 1, 2}, 4, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<TriMesh> mesh =
        MakeQuadMesh(row.primitive_type, row.triangles, row.indices, row.vertex_quantity);
    EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), row.expected);
  }
  // A mesh without a vertex or an index container gives 0, so the draw has nothing to read.
  Pointer<TriMesh> without_vertices = MakeQuadMesh(TriMesh::TRIANGLES, 1, {0, 1, 2});
  without_vertices->SetVertexContainer(nullptr);
  EXPECT_EQ(EffectModel::DrawableIndexCount(*without_vertices), 0);
  Pointer<TriMesh> without_indices = MakeQuadMesh(TriMesh::TRIANGLES, 1, {0, 1, 2});
  without_indices->SetIndexContainer(nullptr);
  EXPECT_EQ(EffectModel::DrawableIndexCount(*without_indices), 0);
}

TEST(EffectModel, GoesThroughTheIndicesAgainOnlyAfterTheyOrTheirCountChange) {
  Pointer<TriMesh> mesh = MakeQuadMesh(TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 3, 2});
  SmartIntDataContainer& indices = *mesh->GetIndexContainer();
  ASSERT_EQ(EffectModel::DrawableIndexCount(*mesh), 6);
  // The scan count rises once each time the indices are gone through, which lets the test tell a
  // cached answer from a fresh one.
  const int64_t scans = indices.GetIndexScanCount();
  for (int draw = 0; draw < 100; ++draw) EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 6);
  EXPECT_EQ(indices.GetIndexScanCount(), scans);

  // The arrays are measured at every draw: fewer vertices than index 3 names draw nothing.
  mesh->SetVertexQuantity(3);
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 0);
  mesh->SetVertexQuantity(4);
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 6);
  // Dropping the last vertex leaves 3 in the container, so index 3 no longer fits, while the
  // indices themselves are not gone through again.
  mesh->GetVertexContainer()->Elements().pop_back();
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 0);
  mesh->GetVertexContainer()->Elements().push_back(Vector3f(0.5f, 0.5f, 0.0f));
  EXPECT_EQ(indices.GetIndexScanCount(), scans);

  // Indices written after a draw are gone through before the next.
  indices.Set(4, 7);
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 0);
  *indices.At(4) = 3;
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 6);
  EXPECT_EQ(indices.GetIndexScanCount(), scans + 2);
  // So is another count of them.
  mesh->SetTriangleQuantity(1);
  EXPECT_EQ(EffectModel::DrawableIndexCount(*mesh), 3);
  EXPECT_EQ(indices.GetIndexScanCount(), scans + 3);
}
