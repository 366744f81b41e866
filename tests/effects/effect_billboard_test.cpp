// The billboard effect without a context: one quad per distinct vertex position, facing the
// view whatever its turn, following the vertices, and its record.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/effects/effect_billboard.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/node.h"
#include "tests/effects/point_mesh.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;
using effects_test::MakeFacetedCube;
using effects_test::MakePointMesh;
using zel_test::ExpectVectorNear;

namespace {

// This is a column-major 4x4 identity modelview, so quads are laid out in the mesh's own axes.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Column-major modelview of a rotation.
std::vector<float> Modelview(const Matrix3f& rotation) {
  // Entry (r, c) of the rotation goes to index 4c + r. For example, m[0][1] lands at m[4].
  // Translation stays zero and m[15] is 1.
  std::vector<float> m(16, 0.0f);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[4 * c + r] = rotation.m[r][c];
  }
  m[15] = 1.0f;
  return m;
}

Vector3f Position(const InterleavedVertex& v) { return {v.X, v.Y, v.Z}; }
Vector3f Normal(const InterleavedVertex& v) { return {v.NX, v.NY, v.NZ}; }

// The EXPECT records a failed attach without stopping the test, and the returned Pointer keeps the
// effect alive.
Pointer<EffectBillboard> AttachedTo(TriMesh& mesh) {
  Pointer<EffectBillboard> effect = new EffectBillboard();
  EXPECT_TRUE(mesh.AttachEffectState(effect.Get()));
  return effect;
}

}  // namespace

// In the faceted cube, its 8 distinct corners each give one quad of 4 vertices, which makes 32 in
// all.
TEST(EffectBillboard, PlacesOneQuadAtEachDistinctPositionComparedByBits) {
  Pointer<TriMesh> cube = MakeFacetedCube(1.0f);
  Pointer<EffectBillboard> on_cube = AttachedTo(*cube);
  EXPECT_FALSE(on_cube->IsBuilt());
  ASSERT_TRUE(on_cube->Fill(kIdentity));
  EXPECT_EQ(on_cube->GetQuads().size(), 8u * 4u);

  // 0 and -0 are different positions; the repeated one is not.
  Pointer<TriMesh> zeros = MakePointMesh({{0, 0, 0}, {-0.0f, 0, 0}, {0, 0, 0}});
  Pointer<EffectBillboard> on_zeros = AttachedTo(*zeros);
  ASSERT_TRUE(on_zeros->Fill(kIdentity));
  EXPECT_EQ(on_zeros->GetQuads().size(), 2u * 4u);

  Pointer<TriMesh> empty = MakePointMesh({});
  Pointer<EffectBillboard> on_empty = AttachedTo(*empty);
  // An empty mesh still fills successfully and counts as built, with no quads.
  ASSERT_TRUE(on_empty->Fill(kIdentity));
  EXPECT_TRUE(on_empty->IsBuilt());
  EXPECT_TRUE(on_empty->GetQuads().empty());
}

TEST(EffectBillboard, QuadsFaceTheViewAndTurnByTheAngle) {
  Pointer<TriMesh> mesh = MakePointMesh({{1, 2, 3}});
  Pointer<EffectBillboard> effect = AttachedTo(*mesh);
  effect->SizeX = 4.0f;
  effect->SizeY = 2.0f;
  // The view is a rotation about x combined with one about y, so the quad edges are not aligned
  // with the mesh axes.
  const Matrix3f view = Matrix3f::Multiply(Matrix3f::FromAxisAngle({1, 0, 0}, 0.35f),
                                           Matrix3f::FromAxisAngle({0, 1, 0}, 0.6f));
  struct Row {
    float angle;
    Vector3f screen_x_edge;  // corner 1 - corner 0 in view coordinates
    Vector3f screen_y_edge;  // corner 3 - corner 0
  };
  // c is the cosine of 45 degrees. At 45 degrees the 4-wide edge becomes (4c, 4c) and the 2-high
  // edge becomes (-2c, 2c).
  const float c = std::cos(0.7853982f);
  const Row rows[] = {
      {0.0f, {4, 0, 0}, {0, 2, 0}},
      {45.0f, {4 * c, 4 * c, 0}, {-2 * c, 2 * c, 0}},
      {90.0f, {0, 4, 0}, {-2, 0, 0}},
  };
  const std::vector<float> modelview = Modelview(view);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.angle);
    effect->Angle = row.angle;
    // Rotating the quad's edges back by the view gives screen-space edges, which must match the
    // row whatever the view.
    ASSERT_TRUE(effect->Fill(modelview.data()));
    const std::vector<InterleavedVertex>& q = effect->GetQuads();
    ASSERT_EQ(q.size(), 4u);
    const Vector3f x_edge = Vector3f::Subtract(Position(q[1]), Position(q[0]));
    const Vector3f y_edge = Vector3f::Subtract(Position(q[3]), Position(q[0]));
    ExpectVectorNear(Matrix3f::Transform(view, x_edge), row.screen_x_edge, 1e-4f);
    ExpectVectorNear(Matrix3f::Transform(view, y_edge), row.screen_y_edge, 1e-4f);
    // Centred on the vertex, the normal towards the viewer, texture corners in order.
    Vector3f centre = Vector3f::Scale(Vector3f::Add(Position(q[0]), Position(q[2])), 0.5f);
    ExpectVectorNear(centre, {1, 2, 3}, 1e-4f);
    // Mapped by the view, the normal points along +z, towards the viewer.
    ExpectVectorNear(Matrix3f::Transform(view, Normal(q[2])), {0, 0, 1}, 1e-5f);
    EXPECT_EQ(q[0].U, 0.0f);
    EXPECT_EQ(q[1].U, 1.0f);
    EXPECT_EQ(q[2].V, 1.0f);
    EXPECT_EQ(q[3].U, 0.0f);
  }
}

TEST(EffectBillboard, FollowsTheVerticesAndNeverReadsPastThem) {
  Pointer<TriMesh> mesh = MakePointMesh({{0, 0, 0}, {5, 0, 0}});
  Pointer<EffectBillboard> effect = AttachedTo(*mesh);
  effect->SizeX = effect->SizeY = 2.0f;
  ASSERT_TRUE(effect->Fill(kIdentity));
  mesh->GetVertices()[1] = {5, 7, 0};
  // With size 2 the half-extent is 1, so the second quad's corner 0 moves to (5, 7) - (1, 1) = (4,
  // 6).
  ASSERT_TRUE(effect->Fill(kIdentity));
  ExpectVectorNear(Position(effect->GetQuads()[4]), {4, 6, 0});

  // The mesh now holds one vertex: the second quad stays as last filled.
  mesh->Reallocate(1, 0);
  mesh->GetVertices()[0] = {0, 3, 0};
  ASSERT_TRUE(effect->Fill(kIdentity));
  ASSERT_EQ(effect->GetQuads().size(), 8u);
  // Corner 0 of the first quad is (0, 3) - (1, 1) = (-1, 2).
  ExpectVectorNear(Position(effect->GetQuads()[0]), {-1, 2, 0});
  ExpectVectorNear(Position(effect->GetQuads()[4]), {4, 6, 0});
  // The claimed quantity now exceeds the vertices actually held, and Fill must still succeed.
  mesh->SetVertexQuantity(1000);
  EXPECT_TRUE(effect->Fill(kIdentity));

  // Another target class is not read and builds nothing.
  Pointer<Node> node = new Node();
  Pointer<EffectBillboard> on_node = new EffectBillboard();
  // A Node is not a mesh, so Fill returns false and the effect stays unbuilt.
  on_node->SetTarget(node.Get());
  EXPECT_FALSE(on_node->Fill(kIdentity));
  EXPECT_FALSE(on_node->IsBuilt());
}

TEST(EffectBillboard, StoresThreeFloatsAndPrintsThem) {
  zel_test::StreamBuilder b;
  b.TopLevel();
  // The record is the object and effect headers followed by three floats in the order SizeX,
  // SizeY, Angle.
  b.ObjectPart("ZelEffectBillboard", 0x10, "b", 0, 1, 0).EffectPart(0, 0);
  b.Float(3).Float(4).Float(30);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* loaded = static_cast<EffectBillboard*>(
      Object::CastTo(stream.GetTopLevel(0), EffectBillboard::TYPE));
  ASSERT_NE(loaded, nullptr);
  EXPECT_FLOAT_EQ(loaded->SizeX, 3.0f);
  EXPECT_FLOAT_EQ(loaded->SizeY, 4.0f);
  EXPECT_FLOAT_EQ(loaded->Angle, 30.0f);
  EXPECT_EQ(loaded->GetEffectType(), 1);
  EXPECT_EQ(loaded->GetDiskSize(), loaded->Object::GetDiskSize() + 20);
  EXPECT_EQ(loaded->GetMemorySize(), 120 + 2);
  // Key 10242 maps to Angle, and the next key maps to nothing.
  EXPECT_EQ(loaded->GetKeyedValue(10242), &loaded->Angle);
  EXPECT_EQ(loaded->GetKeyedValue(10243), nullptr);

  std::unique_ptr<TextTree> tree = loaded->BuildTextTree(true);
  // Four lines are printed, each value with six decimals: size x is at index 1 and angle at index
  // 3.
  ASSERT_EQ(tree->GetStringCount(), 4);
  EXPECT_STREQ(tree->GetString(1), "size x = 3.000000");
  EXPECT_STREQ(tree->GetString(3), "angle = 30.000000");

  Pointer<TriMesh> mesh = MakeFacetedCube(1.0f);
  Pointer<EffectBillboard> attached = AttachedTo(*mesh);
  attached->SizeX = 7.0f;
  // A cube carrying a changed billboard must save and load back unchanged.
  zel_test::ExpectRoundTrip({mesh.Get()});
}
