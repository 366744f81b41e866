// The spikes effect without a context: three crossed quads at each distinct vertex position,
// oriented by the vertex normal (or the position's averaged normal), and its record.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/effects/effect_spikes.h"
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

Vector3f SpikePosition(const InterleavedVertex& v) { return {v.X, v.Y, v.Z}; }
Vector3f SpikeNormal(const InterleavedVertex& v) { return {v.NX, v.NY, v.NZ}; }

Pointer<EffectSpikes> SpikesAttachedTo(TriMesh& mesh) {
  Pointer<EffectSpikes> effect = new EffectSpikes();
  EXPECT_TRUE(mesh.AttachEffectState(effect.Get()));
  return effect;
}

// Quad q (0 A, 1 B, 2 C) of the first spike: its normal and its four corners.
void ExpectQuad(const EffectSpikes& effect, int q, const Vector3f& normal,
                const std::vector<Vector3f>& corners) {
  SCOPED_TRACE(q);
  const InterleavedVertex* v = &effect.GetQuads()[4 * q];
  for (int c = 0; c < 4; ++c) {
    ExpectVectorNear(SpikeNormal(v[c]), normal);
    ExpectVectorNear(SpikePosition(v[c]), corners[c]);
  }
}

}  // namespace

TEST(EffectSpikes, CrossesThreeQuadsAboutTheVertexNormal) {
  Pointer<TriMesh> mesh = MakePointMesh({{0, 0, 0}}, {{0, 1, 0}});
  Pointer<EffectSpikes> effect = SpikesAttachedTo(*mesh);
  effect->A.SizeX = effect->A.SizeY = effect->B.SizeX = effect->B.SizeY = 2.0f;
  effect->C.SizeX = effect->C.SizeY = 2.0f;
  ASSERT_TRUE(effect->Fill());
  ASSERT_EQ(effect->GetQuads().size(), 12u);
  // t = (1, 0, 0), s = (0, 0, 1): A spans x and z, B y and z, C x and y.
  ExpectQuad(*effect, 0, {0, 1, 0}, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
  ExpectQuad(*effect, 1, {1, 0, 0}, {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}});
  ExpectQuad(*effect, 2, {0, 0, 1}, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});

  // Angle 90 turns t about the normal to (0, 0, -1), and s with it to (1, 0, 0).
  effect->Angle = 90.0f;
  ASSERT_TRUE(effect->Fill());
  ExpectQuad(*effect, 1, {0, 0, -1}, {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});

  // A normal along z has no cross with z: t falls back to x, s = (0, -1, 0).
  mesh->GetNormals()[0] = {0, 0, 1};
  effect->Angle = 0.0f;
  ASSERT_TRUE(effect->Fill());
  ExpectQuad(*effect, 1, {1, 0, 0}, {{0, 1, -1}, {0, 1, 1}, {0, -1, 1}, {0, -1, -1}});
  ExpectQuad(*effect, 2, {0, -1, 0}, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});

  // A zero normal collapses the quads without failing.
  mesh->GetNormals()[0] = {0, 0, 0};
  ASSERT_TRUE(effect->Fill());
  ExpectQuad(*effect, 0, {0, 0, 0}, {{-1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}});
}

TEST(EffectSpikes, FlipsTextureCoordinatesPerQuad) {
  Pointer<TriMesh> mesh = MakePointMesh({{0, 0, 0}}, {{0, 1, 0}});
  Pointer<EffectSpikes> effect = SpikesAttachedTo(*mesh);
  effect->A.FlipX = effect->A.FlipY = 1;
  effect->C.FlipY = 1;
  ASSERT_TRUE(effect->Fill());
  const std::vector<InterleavedVertex>& q = effect->GetQuads();
  const float both[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
  const float none[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const float flip_y[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(q[c].U, both[c][0]);
    EXPECT_EQ(q[c].V, both[c][1]);
    EXPECT_EQ(q[4 + c].U, none[c][0]);
    EXPECT_EQ(q[4 + c].V, none[c][1]);
    EXPECT_EQ(q[8 + c].U, flip_y[c][0]);
    EXPECT_EQ(q[8 + c].V, flip_y[c][1]);
  }
}

TEST(EffectSpikes, SmoothNormalsPointAlongTheCornerDiagonal) {
  Pointer<TriMesh> cube = MakeFacetedCube(1.0f);
  Pointer<EffectSpikes> effect = SpikesAttachedTo(*cube);
  ASSERT_TRUE(effect->Fill());
  EXPECT_EQ(effect->GetSpikeCount(), 8);
  ASSERT_EQ(effect->GetQuads().size(), 8u * 12u);
  // The first vertex is the corner (-1, -1, -1) on the face whose normal is -x.
  ExpectVectorNear(SpikePosition(effect->GetQuads()[0]), {-1.0f, -3.5f, -3.5f});
  ExpectVectorNear(SpikeNormal(effect->GetQuads()[0]), {-1, 0, 0});
  effect->SmoothNormals = 1;
  ASSERT_TRUE(effect->Fill());
  const float d = -1.0f / std::sqrt(3.0f);
  ExpectVectorNear(SpikeNormal(effect->GetQuads()[0]), {d, d, d});

  // The mesh losing vertices leaves their spikes as last filled and reads nothing past them.
  const std::vector<InterleavedVertex> before = effect->GetQuads();
  cube->Reallocate(1, 0);
  cube->SetVertexQuantity(24);
  EXPECT_TRUE(effect->Fill());
  ExpectVectorNear(SpikePosition(effect->GetQuads()[12]), SpikePosition(before[12]));
  ExpectVectorNear(SpikeNormal(effect->GetQuads()[95]), SpikeNormal(before[95]));

  Pointer<Node> node = new Node();
  Pointer<EffectSpikes> on_node = new EffectSpikes();
  on_node->SetTarget(node.Get());
  EXPECT_FALSE(on_node->Fill());
  EXPECT_FALSE(on_node->IsBuilt());
}

TEST(EffectSpikes, StoresSevenFloatsAndSevenBytes) {
  zel_test::StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelEffectSpikes", 0x10, "k", 0, 1, 0).EffectPart(0, 0);
  b.Float(1).Float(2).Byte(1).Byte(0);
  b.Float(3).Float(4).Byte(0).Byte(1);
  b.Float(5).Float(6).Byte(7).Byte(0);
  b.Float(45).Byte(1);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* loaded =
      static_cast<EffectSpikes*>(Object::CastTo(stream.GetTopLevel(0), EffectSpikes::TYPE));
  ASSERT_NE(loaded, nullptr);
  EXPECT_FLOAT_EQ(loaded->A.SizeY, 2.0f);
  EXPECT_EQ(loaded->A.FlipX, 1);
  EXPECT_EQ(loaded->B.FlipY, 1);
  EXPECT_FLOAT_EQ(loaded->C.SizeX, 5.0f);
  EXPECT_EQ(loaded->C.FlipX, 1);  // any non-zero byte is set
  EXPECT_FLOAT_EQ(loaded->Angle, 45.0f);
  EXPECT_EQ(loaded->SmoothNormals, 1);
  EXPECT_EQ(loaded->GetEffectType(), 4);
  EXPECT_EQ(loaded->GetDiskSize(), loaded->Object::GetDiskSize() + 43);
  EXPECT_EQ(loaded->GetMemorySize(), 152 + 2);
  EXPECT_EQ(loaded->GetKeyedValue(10242), &loaded->A.FlipX);
  EXPECT_EQ(loaded->DescribeKeyedValue(10242).Width, 1u);
  EXPECT_EQ(loaded->GetKeyedValue(10252), &loaded->Angle);
  EXPECT_EQ(loaded->GetKeyedValue(10253), &loaded->SmoothNormals);
  EXPECT_EQ(loaded->GetKeyedValue(10254), nullptr);

  std::unique_ptr<TextTree> tree = loaded->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 16);
  EXPECT_STREQ(tree->GetString(1), "spikes count = 0");
  EXPECT_STREQ(tree->GetString(2), "A size x = 1.000000");
  EXPECT_STREQ(tree->GetString(4), "A flip x = true");
  EXPECT_STREQ(tree->GetString(12), "C flip x = true");
  EXPECT_STREQ(tree->GetString(14), "angle = 45.000000");
  EXPECT_STREQ(tree->GetString(15), "smooth normals = true");

  Pointer<TriMesh> mesh = MakeFacetedCube(1.0f);
  Pointer<EffectSpikes> attached = SpikesAttachedTo(*mesh);
  attached->B.FlipX = 1;
  zel_test::ExpectRoundTrip({mesh.Get()});
}

TEST(EffectSpikes, FillingReadsTheMeshWithoutCountingAChange) {
  // A change to the arrays would have their buffer objects filled again at the next draw.
  Pointer<TriMesh> mesh = MakePointMesh({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}});
  Pointer<EffectSpikes> effect = SpikesAttachedTo(*mesh);
  ASSERT_TRUE(effect->Fill());
  const uint64_t vertices = mesh->GetVertexContainer()->GetRevision();
  const uint64_t normals = mesh->GetNormalContainer()->GetRevision();
  ASSERT_TRUE(effect->Fill());
  EXPECT_EQ(mesh->GetVertexContainer()->GetRevision(), vertices);
  EXPECT_EQ(mesh->GetNormalContainer()->GetRevision(), normals);
}
