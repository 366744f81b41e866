/*
 * Tests for bump and gloss map nodes. Quad builds a small lit mesh, and
 * BumpMap::ComputeLightVectors fills a caller's colour array with one vector per vertex pointing
 * toward LightSource, packed into colours as (v + 1) / 2 per component. The other tests cover the
 * mesh's own scale, offset and parents, bad input, and the bytes of each node's stream record
 * built with StreamBuilder. They also cover how the nodes force-cull the object they draw and
 * route it through the renderer's DrawBumpMap or DrawGlossMap pass, and how SetObject refuses the
 * node itself or an ancestor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/ambient_light.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/bump_map.h"
#include "engine/scene/camera.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/node.h"
#include "engine/scene/point_light.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"
#include "tests/scene/spatial_leaf.h"

using namespace zel;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;
using zel_test::TestLeaf;

namespace {

// The unit square in the XY plane facing +Z, texture coordinates along X and Y; `uv` null
// leaves the mesh without coordinates.
Pointer<TriMesh> Quad(const std::vector<Vector2f>* uv, std::vector<int32_t> indices) {
  // Every corner gets the normal +Z, so the tangent frame of each triangle is the one set by the
  // texture coordinates alone.
  Pointer<SmartVector3fDataContainer> vertices = new SmartVector3fDataContainer(4);
  Pointer<SmartVector3fDataContainer> normals = new SmartVector3fDataContainer(4);
  const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    vertices->Set(i, corners[i]);
    normals->Set(i, Vector3f(0, 0, 1));
  }
  // Left null when `uv` is null, which hands the mesh no coordinate container; the "no
  // coordinates" case below needs exactly that.
  Pointer<SmartVector2fDataContainer> coordinates;
  if (uv) {
    coordinates = new SmartVector2fDataContainer(4);
    for (int32_t i = 0; i < 4; ++i) coordinates->Set(i, (*uv)[i]);
  }
  // The index container starts empty and takes the whole index list; the triangle count passed on
  // is size / 3, e.g. 6 indices give 2 triangles and 9 give 3.
  Pointer<SmartIntDataContainer> index = new SmartIntDataContainer(0);
  index->Elements() = indices;
  // No colour container is passed, which is why the test below can check that ComputeLightVectors
  // leaves the mesh's colours unset.
  return new TriMesh(4, vertices.Get(), normals.Get(), nullptr, coordinates.Get(),
                     static_cast<int32_t>(indices.size() / 3), index.Get(), nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr);
}

// With these coordinates, u runs along +X and v along +Y, matching the corners in Quad.
const std::vector<Vector2f> kAligned = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const std::vector<int32_t> kTwoTriangles = {0, 1, 2, 0, 2, 3};

Pointer<Light> Directional(const Vector3f& direction) {
  Pointer<DirectionalLight> light = new DirectionalLight();
  light->SetDirection(direction);
  return light;
}

// Compares one packed colour with a 1e-5 tolerance and names the vertex in any failure.
void ExpectColor(const ColorRGB& c, float r, float g, float b, int vertex) {
  EXPECT_NEAR(c.R, r, 1e-5f) << "vertex " << vertex;
  EXPECT_NEAR(c.G, g, 1e-5f) << "vertex " << vertex;
  EXPECT_NEAR(c.B, b, 1e-5f) << "vertex " << vertex;
}

TEST(BumpMapTest, AlignedQuadUnderALightAlongMinusZFacesStraightUp) {
  Pointer<BumpMap> bump = new BumpMap();
  // The light shines along -Z, so the direction toward it is +Z, the normal; a vector of (0, 0, 1)
  // packs to (0.5, 0.5, 1.0).
  bump->LightSource = Directional({0, 0, -1});
  Pointer<TriMesh> mesh = Quad(&kAligned, kTwoTriangles);
  ColorRGB colors[4];
  ASSERT_TRUE(bump->ComputeLightVectors(*mesh, colors, 4));
  for (int v = 0; v < 4; ++v) ExpectColor(colors[v], 0.5f, 0.5f, 1.0f, v);
  // The mesh's own colours are not where the vectors go.
  EXPECT_EQ(mesh->GetColorContainer(), nullptr);
}

TEST(BumpMapTest, LightAlongXTiltsTheVectorsTowardTheTangent) {
  Pointer<BumpMap> bump = new BumpMap();
  // Toward +X is (1, 0, 0) in the tangent frame, which packs to (1.0, 0.5, 0.5).
  bump->LightSource = Directional({-1, 0, 0});  // toward the light: +X, the u direction
  Pointer<TriMesh> mesh = Quad(&kAligned, kTwoTriangles);
  ColorRGB colors[4];
  ASSERT_TRUE(bump->ComputeLightVectors(*mesh, colors, 4));
  for (int v = 0; v < 4; ++v) ExpectColor(colors[v], 1.0f, 0.5f, 0.5f, v);
}

// Vertices 0 and 1 share the coordinates (0, 0), so the only triangle's edge from corner 0 has no
// u extent; the test expects (0, 0, 1) for corner 0, not the packed normal.
TEST(BumpMapTest, CoincidentCoordinatesGiveTheFirstCornerNoTangent) {
  Pointer<BumpMap> bump = new BumpMap();
  bump->LightSource = Directional({0, 0, -1});
  const std::vector<Vector2f> uv = {{0, 0}, {0, 0}, {1, 1}, {0, 1}};
  Pointer<TriMesh> mesh = Quad(&uv, {0, 1, 2});
  ColorRGB colors[4];
  ASSERT_TRUE(bump->ComputeLightVectors(*mesh, colors, 4));
  ExpectColor(colors[0], 0, 0, 1, 0);
  // Corner 3 is named by no index, so its colour is the zero the array started with.
  ExpectColor(colors[3], 0, 0, 0, 3);  // in no triangle
}

// Nothing is written (and false) whenever the mesh or the light cannot give vectors.
TEST(BumpMapTest, LeavesTheColoursAloneWithoutWhatItNeeds) {
  struct Case {
    const char* what;
    bool coordinates;
    Pointer<Light> light;
    int32_t count;
    // The default scale of 1 leaves the mesh as built; only the last case overrides it.
    Vector3f scale{1, 1, 1};
  };
  const Case cases[] = {
      {"no coordinates", false, Directional({0, 0, -1}), 4},
      {"no light", true, nullptr, 4},
      {"ambient light", true, new AmbientLight(), 4},
      {"more vertices than the arrays", true, Directional({0, 0, -1}), 5},
      // Drawn flat along z, the mesh has no model frame to take the light into.
      {"scaled to nothing along z", true, Directional({0, 0, -1}), 4, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    Pointer<BumpMap> bump = new BumpMap();
    bump->LightSource = c.light;
    Pointer<TriMesh> mesh = Quad(c.coordinates ? &kAligned : nullptr, kTwoTriangles);
    // The scale reaches the drawn frame only through UpdateWorldState, so both calls are needed
    // for the z-flattened case to fail.
    mesh->SetLocalScale(c.scale);
    mesh->UpdateWorldState(0.0f);
    ColorRGB colors[5];
    // A grey sentinel that a write of any vector would replace; only colours[0] is checked, since
    // nothing must be written at all.
    for (ColorRGB& color : colors) color = ColorRGB{0.25f, 0.25f, 0.25f};
    EXPECT_FALSE(bump->ComputeLightVectors(*mesh, colors, c.count)) << c.what;
    ExpectColor(colors[0], 0.25f, 0.25f, 0.25f, 0);
  }
}

TEST(BumpMapTest, TrianglesNamingVerticesOutsideTheArraysAreSkipped) {
  Pointer<BumpMap> bump = new BumpMap();
  bump->LightSource = Directional({0, 0, -1});
  // Triangle 0, 1, 9 names a ninth vertex beyond the four, and -1, 2, 3 names a negative one; only
  // 0, 2, 3 is used, so vertex 1, found only in the first, keeps zero.
  Pointer<TriMesh> mesh = Quad(&kAligned, {0, 1, 9, -1, 2, 3, 0, 2, 3});
  ColorRGB colors[4];
  ASSERT_TRUE(bump->ComputeLightVectors(*mesh, colors, 4));
  ExpectColor(colors[1], 0, 0, 0, 1);  // only in the bad triangles
  ExpectColor(colors[2], 0.5f, 0.5f, 1.0f, 2);
}

TEST(BumpMapTest, PointLightDirectionIsTakenPerVertex) {
  Pointer<BumpMap> bump = new BumpMap();
  Pointer<PointLight> light = new PointLight();
  // Corner 0 sits at the origin, one unit straight below the light.
  light->SetLocation({0, 0, 1});
  bump->LightSource = light;
  Pointer<TriMesh> mesh = Quad(&kAligned, kTwoTriangles);
  ColorRGB colors[4];
  ASSERT_TRUE(bump->ComputeLightVectors(*mesh, colors, 4));
  ExpectColor(colors[0], 0.5f, 0.5f, 1.0f, 0);  // right below the light
  const float s = 0.5f * (1.0f - 1.0f / std::sqrt(2.0f));  // 45 degrees toward -u
  // From corner 1 at (1, 0, 0) the light is along (-1, 0, 1) / sqrt(2); packed, x is s and z is
  // 0.5 * (1 + 1 / sqrt(2)).
  ExpectColor(colors[1], s, 0.5f, 0.5f * (1.0f + 1.0f / std::sqrt(2.0f)), 1);
}

// Records of the objects the nodes reference, each under its stored id and name.
void TextureStateRecord(StreamBuilder& b, uint32_t id, const char* name) {
  // Each referenced object is written under the same id the bump or gloss record lists, so the
  // loader can link it back.
  b.ObjectPart("ZelTextureState", id, name, 0, static_cast<int32_t>(id), 0);
  b.UInt32(0).UInt32(0).UInt32(0).UInt32(0);
}

void BlendingStateRecord(StreamBuilder& b, uint32_t id, const char* name) {
  b.ObjectPart("ZelBlendingState", id, name, 0, static_cast<int32_t>(id), 0);
  // The bytes must only load and save back identically; the tests read nothing from this state but
  // its name.
  b.Byte(1).Int32(0).Int32(6).Int32(7).Int32(6).Int32(7);
  b.Float(0.1f).Float(0.2f).Float(0.3f).Float(0.5f);
}

// Every field is written in the order the loader reads it, and the byte round trip at the end of
// each record test depends on that order.
void TextureRecord(StreamBuilder& b, uint32_t id, const char* name) {
  b.ObjectPart("ZelTexture", id, name, 0, static_cast<int32_t>(id), 0);
  b.Int32(0).Int32(2);                    // correction, apply MODULATE
  b.Float(0).Float(0).Float(0);           // blend colour
  b.Int32(3).Int32(1).Int32(0);           // uv mode, filter, mipmap
  b.Float(1);                             // priority
  b.Int32(0);                             // envmap
  b.Float(0).Float(0).Float(0);           // border colour
  for (int i = 0; i < 16; ++i) b.Int32(0);  // combine functions, sources, operands, scales
  b.UInt32(0);                            // no image
}

// The bump node's record after the Node part: the modulated byte, then the ids of object,
// normal map, first and second texture state, light and blending state.
TEST(BumpMapTest, RecordFromBytesInItsStoredOrder) {
  StreamBuilder b;
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelBumpMap", 1, {});
  b.Byte(1);
  // Ids 2 to 7 are the six references in the order named above, and the records below are written
  // under those ids.
  for (uint32_t id = 2; id <= 7; ++id) b.UInt32(id);
  zel_test::LeafRecord(b, 2, "mesh");
  TextureRecord(b, 3, "normals");
  TextureStateRecord(b, 4, "first");
  TextureStateRecord(b, 5, "second");
  zel_test::DirectionalLightRecord(b, 6, "lamp");
  BlendingStateRecord(b, 7, "blend");
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* bump = static_cast<BumpMap*>(Object::CastTo(stream.GetTopLevel(0), BumpMap::TYPE));
  ASSERT_NE(bump, nullptr);
  EXPECT_EQ(bump->Modulated, 1);
  // Kept in the same order as `names`, so index i pairs each reference with the record that
  // carries its name.
  const Object* const references[] = {bump->GetObject(),           bump->NormalMap.Get(),
                                      bump->FirstTextureState.Get(), bump->SecondTextureState.Get(),
                                      bump->LightSource.Get(),     bump->Blending.Get()};
  const char* const names[] = {"mesh", "normals", "first", "second", "lamp", "blend"};
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(references[i], nullptr) << names[i];
    EXPECT_STREQ(references[i]->GetName(), names[i]);
  }
  // Loading the node marks its object force-culled, so the object is drawn only through the node's
  // own pass.
  EXPECT_TRUE(bump->GetObject()->IsForceCulled());
  // The bump part adds 25 bytes: 1 for the modulated byte plus 6 ids of 4 bytes each.
  EXPECT_EQ(bump->GetDiskSize(), bump->Node::GetDiskSize() + 25);
  // Saving the loaded node must give back every byte built above, which checks the write order
  // against the read order.
  EXPECT_EQ(zel_test::SaveObjects({bump}), b.bytes);
}

// The gloss node's record: the texture unit, then the ids of object, texture state and
// blending state.
TEST(GlossMapTest, RecordFromBytesInItsStoredOrder) {
  StreamBuilder b;
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelGlossMap", 1, {});
  // Unit 2, then the object, texture state and blending state ids 2, 3 and 4.
  b.Int32(2).UInt32(2).UInt32(3).UInt32(4);
  zel_test::LeafRecord(b, 2, "glossy");
  TextureStateRecord(b, 3, "shine");
  BlendingStateRecord(b, 4, "blend");
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* gloss = static_cast<GlossMap*>(Object::CastTo(stream.GetTopLevel(0), GlossMap::TYPE));
  ASSERT_NE(gloss, nullptr);
  EXPECT_EQ(gloss->TextureUnit, 2);
  ASSERT_NE(gloss->GetObject(), nullptr);
  ASSERT_NE(gloss->GlossTextureState, nullptr);
  ASSERT_NE(gloss->Blending, nullptr);
  EXPECT_STREQ(gloss->GetObject()->GetName(), "glossy");
  EXPECT_STREQ(gloss->GlossTextureState->GetName(), "shine");
  EXPECT_STREQ(gloss->Blending->GetName(), "blend");
  EXPECT_TRUE(gloss->GetObject()->IsForceCulled());
  // The gloss part adds 16 bytes: a 4-byte texture unit plus 3 ids of 4 bytes each.
  EXPECT_EQ(gloss->GetDiskSize(), gloss->Node::GetDiskSize() + 16);
  EXPECT_EQ(zel_test::SaveObjects({gloss}), b.bytes);
}

TEST(BumpMapTest, TheLightIsTakenIntoTheMeshWhereItIsDrawn) {
  // The quad's corner 0 is drawn below each light, so its vector points straight up the normal.
  Pointer<PointLight> above_moved = new PointLight();
  // The parent moves corner 0 to (10, 0, 0), so this light is one unit above where it is drawn.
  above_moved->SetLocation({10, 0, 1});
  Pointer<PointLight> at_origin = new PointLight();
  at_origin->SetLocation({0, 0, 0});
  struct Case {
    const char* what;
    Vector3f parent_translate;
    Quaternion parent_rotate;
    Vector3f offset_translate;
    Pointer<Light> light;
  };
  // Each case places corner 0 one unit below a point light, or turns its normal toward a
  // directional light, so all three expect the packed normal (0.5, 0.5, 1.0).
  const Case cases[] = {
      {"a point light above the corner, the parent moved by 10", {10, 0, 0}, {}, {},
       above_moved},
      // A quarter turn about y takes the normal +Z to +X, where this light comes from; a
      // direction is turned, never moved.
      {"a directional light, the parent moved and turned", {10, 0, 0},
       Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 1, 0)), {}, Directional({-1, 0, 0})},
      {"a point light at the origin, the quad drawn one below it", {}, {}, {0, 0, -1},
       at_origin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pointer<Node> parent = new Node();
    parent->SetLocalTranslate(c.parent_translate);
    parent->SetLocalRotate(c.parent_rotate);
    Pointer<TriMesh> mesh = Quad(&kAligned, kTwoTriangles);
    // The offset moves only where the mesh is drawn; with (0, 0, -1), corner 0 is drawn one unit
    // below the light at the origin.
    mesh->SetOffsetTranslate(c.offset_translate);
    parent->SetChild(0, mesh.Get());
    // The world transforms the light is taken through are set here, from the parent down to the
    // mesh.
    parent->UpdateWorldState(0.0f);
    Pointer<BumpMap> bump = new BumpMap();
    bump->LightSource = c.light;
    ColorRGB colors[4];
    ASSERT_TRUE(bump->ComputeLightVectors(*mesh, colors, 4));
    ExpectColor(colors[0], 0.5f, 0.5f, 1.0f, 0);
  }
}

TEST(BumpMapTest, APointLightIsTakenIntoAScaledMesh) {
  // Doubled by its own scale, its parent's or its offset, the quad is drawn from (0, 0, 0) to
  // (2, 2, 0); the light at (2, 0, 2) is model (1, 0, 1): straight above corner 1, 45 degrees
  // along +u from corner 0, and along (1, -1, 1) from corner 3, whose v runs along +y.
  struct Case {
    const char* what;
    Vector3f own_scale, parent_scale, offset_scale;
  };
  const Case cases[] = {
      {"its own scale", {2, 2, 2}, {1, 1, 1}, {1, 1, 1}},
      {"its parent's scale", {1, 1, 1}, {2, 2, 2}, {1, 1, 1}},
      {"its offset scale", {1, 1, 1}, {1, 1, 1}, {2, 2, 2}},
  };
  // From corner 0 at the model origin, the light at model (1, 0, 1) is along (1, 0, 1) / sqrt(2);
  // packed, x and z are both this value.
  const float diagonal = 0.5f * (1.0f + 1.0f / std::sqrt(2.0f));
  const float cube = 0.5f * (1.0f + 1.0f / std::sqrt(3.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pointer<Node> parent = new Node();
    parent->SetLocalScale(c.parent_scale);
    Pointer<TriMesh> mesh = Quad(&kAligned, kTwoTriangles);
    mesh->SetLocalScale(c.own_scale);
    mesh->SetOffsetScale(c.offset_scale);
    parent->SetChild(0, mesh.Get());
    parent->UpdateWorldState(0.0f);
    Pointer<PointLight> light = new PointLight();
    light->SetLocation({2, 0, 2});
    Pointer<BumpMap> bump = new BumpMap();
    bump->LightSource = light;
    ColorRGB colors[4];
    ASSERT_TRUE(bump->ComputeLightVectors(*mesh, colors, 4));
    ExpectColor(colors[0], diagonal, 0.5f, diagonal, 0);
    // Corner 1 at model (1, 0, 0) is straight below model (1, 0, 1), so its vector is the normal.
    ExpectColor(colors[1], 0.5f, 0.5f, 1.0f, 1);
    ExpectColor(colors[3], cube, cube, cube, 3);
  }
}

TEST(BumpMapTest, TheLightIsTakenIntoAMeshDrawnUnderAnUnevenScale) {
  // At (1, 1, 0) under a parent scaled (1, 4, 1), the quad's corner 2 (model (1, 1, 0)) is
  // drawn at (2, 8, 0); the world triple would say (4, 4, 0) and scale 4. The point light at
  // (2, 8, 1) is model (1, 1, 1): straight above corner 2, along (1, 1, 1) from corner 0.
  // Toward the directional light, (0, 4, 1) is model (0, 1, 1) from every corner, as a point
  // light far along it would be.
  const float cube = 1.0f / std::sqrt(3.0f);
  // For the directional case, (0, 1, 1) normalised has y and z equal to this value.
  const float half = 1.0f / std::sqrt(2.0f);
  Pointer<PointLight> point = new PointLight();
  point->SetLocation({2, 8, 1});
  struct Case {
    const char* what;
    Pointer<Light> light;
    // Written unpacked so each case reads as a direction; the loop below packs them the way the
    // colours are packed.
    Vector3f corner0, corner2;  // the light vectors, before they are made colours
  };
  const Case cases[] = {
      {"a point light", point, {cube, -cube, cube}, {0, 0, 1}},
      {"a directional light", Directional({0, -4, -1}), {0, -half, half}, {0, -half, half}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pointer<Node> parent = new Node();
    parent->SetLocalScale(Vector3f(1, 4, 1));
    Pointer<TriMesh> mesh = Quad(&kAligned, kTwoTriangles);
    // The mesh's own translate is applied before the parent's uneven scale, which gives the (2, 8,
    // 0) placement of corner 2 traced above.
    mesh->SetLocalTranslate(Vector3f(1, 1, 0));
    parent->SetChild(0, mesh.Get());
    parent->UpdateWorldState(0.0f);
    Pointer<BumpMap> bump = new BumpMap();
    bump->LightSource = c.light;
    ColorRGB colors[4];
    ASSERT_TRUE(bump->ComputeLightVectors(*mesh, colors, 4));
    const Vector3f at[] = {c.corner0, c.corner2};
    const int vertex[] = {0, 2};
    for (int i = 0; i < 2; ++i) {
      // Packs each component as (v + 1) / 2, e.g. 0 gives 0.5, 1 gives 1.0 and -cube gives about
      // 0.211.
      ExpectColor(colors[vertex[i]], (at[i].X + 1) / 2, (at[i].Y + 1) / 2, (at[i].Z + 1) / 2,
                  vertex[i]);
    }
  }
}

TEST(BumpGlossMapTest, RoundTripsKeepFieldsAndSizes) {
  Pointer<Node> root = new Node();
  Pointer<TestLeaf> object = new TestLeaf();
  // The root holds the object at child 0, the bump node at 1, the glossy leaf at 2 and the gloss
  // node at 3; the reload below uses these slots.
  root->SetChild(0, object.Get());

  Pointer<BumpMap> bump = new BumpMap();
  root->SetChild(1, bump.Get());
  bump->SetObject(object.Get());
  bump->NormalMap = new Texture();
  bump->FirstTextureState = new TextureState();
  bump->SecondTextureState = new TextureState();
  bump->LightSource = Directional({0, 0, -1});
  bump->Blending = new BlendingState();
  bump->Modulated = 1;
  // The same 25 bytes as the record test, now counted from a node built in memory.
  EXPECT_EQ(bump->GetDiskSize() - bump->Node::GetDiskSize(), 25);

  Pointer<GlossMap> gloss = new GlossMap();
  Pointer<TestLeaf> glossy = new TestLeaf();
  root->SetChild(2, glossy.Get());
  root->SetChild(3, gloss.Get());
  gloss->SetObject(glossy.Get());
  gloss->GlossTextureState = new TextureState();
  gloss->Blending = new BlendingState();
  gloss->TextureUnit = 2;
  EXPECT_EQ(gloss->GetDiskSize() - gloss->Node::GetDiskSize(), 16);

  // ExpectRoundTrip compares the whole tree; the loads below then check the links and flags one by
  // one.
  zel_test::ExpectRoundTrip({root.Get()});
  SceneStream loaded;
  ASSERT_TRUE(zel_test::LoadBytes(loaded, zel_test::SaveObjects({root.Get()})));
  auto* again = static_cast<Node*>(loaded.GetTopLevel(0));
  auto* bump_again = static_cast<BumpMap*>(Object::CastTo(again->GetChild(1).Get(), BumpMap::TYPE));
  auto* gloss_again =
      static_cast<GlossMap*>(Object::CastTo(again->GetChild(3).Get(), GlossMap::TYPE));
  ASSERT_TRUE(bump_again && gloss_again);
  // After the load, the reference must point at the loaded tree's own child 0, not at a separate
  // copy.
  EXPECT_EQ(bump_again->GetObject(), again->GetChild(0).Get());
  EXPECT_EQ(bump_again->Modulated, 1);
  EXPECT_TRUE(bump_again->NormalMap && bump_again->SecondTextureState && bump_again->Blending);
  EXPECT_EQ(gloss_again->TextureUnit, 2);
  // Force-culling is restored on load for both the bump node's object and the gloss node's object.
  EXPECT_TRUE(again->GetChild(0)->IsForceCulled());
  EXPECT_TRUE(again->GetChild(2)->IsForceCulled());
}

TEST(BumpGlossMapTest, ObjectIsDrawnOnlyThroughTheNodesPass) {
  Pointer<Node> root = new Node();
  Pointer<TestLeaf> object = new TestLeaf();
  Pointer<BumpMap> bump = new BumpMap();
  Pointer<GlossMap> gloss = new GlossMap();
  // A gloss node that is never given an object, checked below to make no pass.
  Pointer<GlossMap> empty = new GlossMap();
  root->SetChild(0, object.Get());
  root->SetChild(1, bump.Get());
  root->SetChild(2, gloss.Get());
  root->SetChild(3, empty.Get());
  bump->SetObject(object.Get());
  gloss->SetObject(object.Get());

  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  Pointer<Camera> camera = new Camera();
  renderer->SetCamera(camera.Get());
  zel_test::ClearDrawLog();
  renderer->DrawScene(root.Get());
  renderer->SetCamera(nullptr);
  // The leaf is force-culled once a node takes it, so the scene walk never draws it directly and
  // its draw log stays empty.
  EXPECT_TRUE(TestLeaf::draw_log.empty());
  const std::vector<const void*> expected_bump = {bump.Get()};
  const std::vector<const void*> expected_gloss = {gloss.Get()};
  // Each node with an object makes exactly one pass, recorded under its own draw call.
  EXPECT_EQ(renderer->ArgumentsOf("DrawBumpMap"), expected_bump);
  // A node without an object draws nothing.
  EXPECT_EQ(renderer->ArgumentsOf("DrawGlossMap"), expected_gloss);
  EXPECT_TRUE(object->IsForceCulled());
}

TEST(BumpGlossMapTest, RefuseThemselvesAndTheirAncestors) {
  Pointer<Node> parent = new Node();
  Pointer<BumpMap> bump = new BumpMap();
  Pointer<GlossMap> gloss = new GlossMap();
  parent->SetChild(0, bump.Get());
  parent->SetChild(1, gloss.Get());
  // A node cannot draw itself, and the parent holds the bump node, so taking the parent would make
  // the node draw its own ancestor.
  EXPECT_FALSE(bump->SetObject(bump.Get()));
  EXPECT_FALSE(bump->SetObject(parent.Get()));
  EXPECT_FALSE(gloss->SetObject(parent.Get()));
  EXPECT_EQ(bump->GetObject(), nullptr);
  EXPECT_EQ(gloss->GetObject(), nullptr);
  // Refused calls leave the parent unmarked, so nothing is force-culled by a failed SetObject.
  EXPECT_FALSE(parent->IsForceCulled());
  // Each other's objects: drawing stops at the node already drawing.
  ASSERT_TRUE(bump->SetObject(gloss.Get()));
  ASSERT_TRUE(gloss->SetObject(bump.Get()));
  Pointer<zel_test::PassDrawingRenderer> renderer = new zel_test::PassDrawingRenderer();
  Pointer<Camera> camera = new Camera();
  renderer->SetCamera(camera.Get());
  bump->Draw(*renderer);
  renderer->SetCamera(nullptr);
  // The bump node's pass draws the gloss node, whose pass reaches the bump node again and stops
  // there, so exactly two passes are recorded.
  EXPECT_EQ(renderer->passes, (std::vector<const void*>{bump.Get(), gloss.Get()}));
  EXPECT_FALSE(renderer->overflowed);
  // Counted links that hold each other free neither node: cut them.
  bump->SetObject(nullptr);
  // Clearing both links drops the counted references the nodes hold on each other, so both can be
  // freed when the test ends.
  gloss->SetObject(nullptr);
}

}  // namespace
