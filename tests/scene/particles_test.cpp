/*
 * Tests the particle primitive, which keeps one centre and one size per particle and turns each
 * active particle into a camera-facing quad of four corners inside its own triangle mesh.
 * MakeParticles fills centres, sizes, size adjust and active quantity, and only then calls
 * BuildQuadMesh. GenerateParticles or Draw then writes the corners in model space from a camera's
 * left and up axes, and Corners reads them back. The stream tests build records byte by byte to
 * check loading, clamping and failure on oversized blocks, and the last test checks the text tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/camera.h"
#include "engine/scene/node.h"
#include "engine/scene/particles.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "tests/scene/polyline_test_records.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"

namespace {

using zel::Camera;
using zel::ColorRGB;
using zel::Matrix3f;
using zel::Object;
using zel::Particles;
using zel::Pointer;
using zel::SceneStream;
using zel::SmartVector3fDataContainer;
using zel::TriMesh;
using zel::Vector2f;
using zel::Vector3f;
using zel_test::GeometryIds;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;

// The camera sits at (0, 0, 10) looking down -z with left (1, 0, 0) and up (0, 1, 0). Every
// expected corner below is derived from these two axes.
Pointer<Camera> FacingCamera() {
  Pointer<Camera> camera(new Camera());
  camera->SetFrame(Vector3f(0, 0, 10), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1));
  return camera;
}

// BuildQuadMesh comes last because the quad mesh is sized from what is set before it: three
// centres give 12 vertices and 6 triangles in MeshOfThreeParticles.
Pointer<Particles> MakeParticles(const std::vector<Vector3f>& centres,
                                 const std::vector<float>& sizes, float adjust) {
  Pointer<Particles> particles(new Particles());
  particles->SetVertexQuantity(static_cast<int32_t>(centres.size()));
  Pointer<SmartVector3fDataContainer> positions(new SmartVector3fDataContainer());
  positions->Elements() = centres;
  particles->SetVertexContainer(positions.Get());
  particles->GetSizes() = sizes;
  particles->SetSizeAdjust(adjust);
  particles->SetActiveQuantity(static_cast<int32_t>(centres.size()));
  particles->BuildQuadMesh();
  return particles;
}

// The corners live in the quad mesh's vertex container and stay at zero until GenerateParticles
// writes them, as the no-camera draw test shows.
const std::vector<Vector3f>& Corners(const Particles& particles) {
  return particles.GetQuadMesh()->GetVertexContainer()->Elements();
}

TEST(ParticleQuads, FaceTheCameraInModelSpace) {
  struct Case {
    const char* what;
    Matrix3f world_rotate;
    Vector3f centre;
    float size;
    float adjust;
    Vector3f expected[4];
  };
  // With left (1, 0, 0) and up (0, 1, 0): a = up + left = (1, 1, 0), b = up - left = (-1, 1, 0).
  // A quarter turn about z as world rotate takes them back by its transpose: a = (1, -1, 0),
  // b = (1, 1, 0).
  const Matrix3f quarter_turn(0, -1, 0, 1, 0, 0, 0, 0, 1);
  // The half extent is size times adjust. Corners run centre - a, centre + b, centre + a, centre -
  // b. For example, size 4 and adjust 0.25 give 1, so centre (1, 2, 3) minus a = (1, 1, 0) is (0,
  // 1, 3).
  const Case cases[] = {
      {"unrotated at the origin",
       Matrix3f::IDENTITY, {0, 0, 0}, 1.0f, 0.5f,
       {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}}},
      {"unrotated away from the origin",
       Matrix3f::IDENTITY, {1, 2, 3}, 4.0f, 0.25f,
       {{0, 1, 3}, {0, 3, 3}, {2, 3, 3}, {2, 1, 3}}},
      {"a quarter turn",
       quarter_turn, {2, 0, 0}, 2.0f, 0.5f,
       {{1, 1, 0}, {3, 1, 0}, {3, -1, 0}, {1, -1, 0}}},
  };
  Pointer<Camera> camera = FacingCamera();
  for (const Case& c : cases) {
    Pointer<Particles> particles = MakeParticles({c.centre}, {c.size}, c.adjust);
    particles->SetWorldRotate(c.world_rotate);
    particles->GenerateParticles(*camera);
    ASSERT_EQ(Corners(*particles).size(), 4u) << c.what;
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string(c.what) + ", corner " + std::to_string(i));
      zel_test::ExpectVectorNear(Corners(*particles)[static_cast<size_t>(i)], c.expected[i]);
    }
  }
}

// Only the turn reaches the model-space corners, whether it comes from the parent or from the
// offset rotation. The parent's move to (5, 5, 5) and scale of 3 leave them unchanged.
TEST(ParticleQuads, FaceTheCameraAsTheyAreDrawn) {
  // A quarter turn about z, from the parent or from the particles' own offset placement: the
  // model-space corners are those of the quarter-turn case above; the parent's move and scale
  // do not turn them.
  const zel::Quaternion quarter_z = zel::Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1));
  struct Case {
    const char* what;
    zel::Quaternion parent_rotate;
    zel::Quaternion offset_rotate;
  };
  const Case cases[] = {
      {"turned by the parent", quarter_z, zel::Quaternion()},
      {"turned by the offset placement", zel::Quaternion(), quarter_z},
  };
  const Vector3f expected[4] = {{1, 1, 0}, {3, 1, 0}, {3, -1, 0}, {1, -1, 0}};
  Pointer<Camera> camera = FacingCamera();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pointer<zel::Node> parent(new zel::Node());
    parent->SetLocalTranslate(Vector3f(5, 5, 5));
    parent->SetLocalScale(Vector3f(3, 3, 3));
    parent->SetLocalRotate(c.parent_rotate);
    Pointer<Particles> particles = MakeParticles({{2, 0, 0}}, {2.0f}, 0.5f);
    particles->SetOffsetRotate(c.offset_rotate);
    // UpdateWorldState runs before GenerateParticles so that the particles' world rotate includes
    // the parent's quarter turn.
    parent->SetChild(0, particles.Get());
    parent->UpdateWorldState(0.0f);
    particles->GenerateParticles(*camera);
    for (int i = 0; i < 4; ++i) {
      zel_test::ExpectVectorNear(Corners(*particles)[static_cast<size_t>(i)], expected[i]);
    }
  }
}

TEST(ParticleQuads, WorldSpaceCentresFaceTheCameraWithoutTheParentsTurn) {
  // Centres written in world space are drawn under the identity: the parent's quarter turn
  // about z does not turn the quads, whose corners are those of the camera's own axes,
  // a = (1, 1, 0) and b = (-1, 1, 0), half a unit from the centre.
  Pointer<zel::Node> parent(new zel::Node());
  parent->SetLocalTranslate(Vector3f(5, 5, 5));
  parent->SetLocalRotate(zel::Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1)));
  Pointer<Particles> particles = MakeParticles({{2, 0, 0}}, {2.0f}, 0.5f);
  particles->SetWorldSpaceData(true);
  parent->SetChild(0, particles.Get());
  parent->UpdateWorldState(0.0f);
  particles->GenerateParticles(*FacingCamera());
  // With size 2 and adjust 0.5 the half extent is 1. From centre (2, 0, 0): minus a = (1, 1, 0)
  // gives (1, -1, 0), and plus b = (-1, 1, 0) gives (1, 1, 0).
  const Vector3f expected[4] = {{1, -1, 0}, {1, 1, 0}, {3, 1, 0}, {3, -1, 0}};
  ASSERT_EQ(Corners(*particles).size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("corner " + std::to_string(i));
    zel_test::ExpectVectorNear(Corners(*particles)[static_cast<size_t>(i)], expected[i]);
  }
}

// With one of two particles active only the first quad is written. Its corner 0 is -a = (-1, -1,
// 0), and corners 4 to 7 stay zero.
TEST(ParticleQuads, OnlyTheActiveParticlesMove) {
  Pointer<Particles> particles = MakeParticles({{0, 0, 0}, {5, 5, 5}}, {1, 1}, 1);
  particles->SetActiveQuantity(1);
  particles->GenerateParticles(*FacingCamera());
  EXPECT_EQ(Corners(*particles)[0], Vector3f(-1, -1, 0));
  for (size_t i = 4; i < 8; ++i) EXPECT_EQ(Corners(*particles)[i], Vector3f(0, 0, 0)) << i;
  // With none active, moving a centre changes no corner: the old corner 0 survives the second
  // generate.
  particles->SetActiveQuantity(0);
  particles->GetVertexContainer()->Elements()[0] = Vector3f(100, 0, 0);
  particles->GenerateParticles(*FacingCamera());
  EXPECT_EQ(Corners(*particles)[0], Vector3f(-1, -1, 0));
}

// The container is cut to one centre while two quads exist, so the second quad is skipped rather
// than read past the end and corner 4 stays zero.
TEST(ParticleQuads, MissingCentresAreNotRead) {
  Pointer<Particles> particles = MakeParticles({{0, 0, 0}, {1, 0, 0}}, {1, 1}, 1);
  particles->GetVertexContainer()->Elements().resize(1);
  particles->GenerateParticles(*FacingCamera());
  EXPECT_EQ(Corners(*particles)[0], Vector3f(-1, -1, 0));
  EXPECT_EQ(Corners(*particles)[4], Vector3f(0, 0, 0));
}

// Quad i uses vertices 4i to 4i+3 as triangles (4i, 4i+1, 4i+2) and (4i, 4i+2, 4i+3). No colours
// or texture flags were set, so every other container stays empty.
TEST(ParticleQuads, MeshOfThreeParticles) {
  Pointer<Particles> particles = MakeParticles({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 1, 1}, 1);
  Pointer<TriMesh> mesh = particles->GetQuadMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetVertexQuantity(), 12);
  EXPECT_EQ(mesh->GetTriangleQuantity(), 6);
  EXPECT_EQ(mesh->GetPrimitiveType(), TriMesh::TRIANGLES);
  EXPECT_EQ(mesh->GetIndexContainer()->Elements(),
            (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
  EXPECT_TRUE(mesh->GetColorContainer()->IsEmpty());
  EXPECT_TRUE(mesh->GetNormalContainer()->IsEmpty());
  for (int32_t set = 0; set < 4; ++set) EXPECT_TRUE(mesh->GetTextureContainer(set)->IsEmpty());
  EXPECT_TRUE(mesh->GetBumpTextureContainer()->IsEmpty());
}

// Draw takes the renderer's camera, generates the quads and records one DrawParticles. With size 2
// and adjust 1, corner 2 is centre + 2a = (2, 2, 0).
TEST(ParticlesDraw, GeneratesTheQuadsForTheRenderersCamera) {
  Pointer<Particles> particles = MakeParticles({{0, 0, 0}}, {2}, 1);
  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  renderer->SetCamera(FacingCamera().Get());
  particles->Draw(*renderer);
  EXPECT_EQ(renderer->Operations(), (std::vector<std::string>{"DrawParticles"}));
  EXPECT_EQ(Corners(*particles)[2], Vector3f(2, 2, 0));
}

// With no camera set on the renderer, Draw neither records an operation nor generates, so corner 2
// stays zero.
TEST(ParticlesDraw, WithoutACameraNothingIsDrawn) {
  Pointer<Particles> particles = MakeParticles({{0, 0, 0}}, {2}, 1);
  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  particles->Draw(*renderer);
  EXPECT_TRUE(renderer->Operations().empty());
  EXPECT_EQ(Corners(*particles)[2], Vector3f(0, 0, 0));
}

// Particles 1 with `q` centres in container 2 and, when given, colours in container 3.
StreamBuilder ParticlesBlock(int32_t q, int32_t active, const uint8_t flags[5],
                             const std::vector<ColorRGB>& colors = {}) {
  // After the geometry part the record holds the active quantity, a size adjust of 0.5, flags[0],
  // q sizes (1, 2, ...), then flags[1] to flags[4]. The centre container and the optional colour
  // container follow.
  StreamBuilder b;
  b.TopLevel();
  GeometryIds ids;
  ids.vertices = 2;
  ids.colors = colors.empty() ? 0 : 3;
  zel_test::GeometryRecord(b, "ZelParticles", 1, q, ids);
  // flags[0] is texture set 0 and flags[4] the bump set. The bump test stores 9 there, and any
  // nonzero byte reads as set.
  b.Int32(active).Float(0.5f).Byte(flags[0]);
  for (int32_t i = 0; i < q; ++i) b.Float(1.0f + static_cast<float>(i));
  b.Byte(flags[1]).Byte(flags[2]).Byte(flags[3]).Byte(flags[4]);
  std::vector<Vector3f> centres;
  for (int32_t i = 0; i < q; ++i) centres.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
  zel_test::Vector3fRecord(b, 2, centres);
  if (!colors.empty()) zel_test::ColorRecord(b, 3, colors);
  return b;
}

// CastTo yields null when the first top-level object is not Particles, which is why every caller
// asserts it is non-null.
Particles* LoadedParticles(SceneStream& stream) {
  return static_cast<Particles*>(Object::CastTo(stream.GetTopLevel(0), Particles::TYPE));
}

TEST(ParticlesStream, RecordLoadsIntoItsFieldsAndBuildsTheQuads) {
  const uint8_t flags[5] = {1, 0, 0, 0, 0};
  StreamBuilder b = ParticlesBlock(2, 2, flags);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  Particles* particles = LoadedParticles(stream);
  ASSERT_NE(particles, nullptr);
  EXPECT_EQ(particles->GetActiveQuantity(), 2);
  EXPECT_EQ(particles->GetSizeAdjust(), 0.5f);
  EXPECT_EQ(particles->GetSizes(), (std::vector<float>{1, 2}));
  EXPECT_TRUE(particles->GetUseTexture(0));
  EXPECT_FALSE(particles->GetUseTexture(Particles::BUMP_FLAG));
  Pointer<TriMesh> mesh = particles->GetQuadMesh();
  ASSERT_NE(mesh, nullptr);
  // Each quad gets texture coordinates (0, 0), (0, 1), (1, 1), (1, 0) in corner order, repeated
  // once per particle, and only in the flagged set 0.
  const std::vector<Vector2f> corners = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}};
  EXPECT_EQ(mesh->GetTextureContainer(0)->Elements(), corners);
  for (int32_t set = 1; set < 4; ++set) EXPECT_TRUE(mesh->GetTextureContainer(set)->IsEmpty());
  EXPECT_TRUE(mesh->GetBumpTextureContainer()->IsEmpty());
  EXPECT_TRUE(mesh->GetColorContainer()->IsEmpty());
  // The particles part adds 4 bytes of active quantity, 4 of size adjust and 5 flag bytes, 13 in
  // all, plus 4 bytes for each of the 2 sizes.
  EXPECT_EQ(particles->GetDiskSize(), particles->Geometry::GetDiskSize() + 13 + 4 * 2);
  zel_test::ExpectRoundTrip({particles});
}

TEST(ParticlesStream, TheBumpFlagFillsOnlyTheBumpSet) {
  const uint8_t flags[5] = {0, 0, 0, 0, 9};
  StreamBuilder b = ParticlesBlock(1, 1, flags);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  Particles* particles = LoadedParticles(stream);
  ASSERT_NE(particles, nullptr);
  Pointer<TriMesh> mesh = particles->GetQuadMesh();
  EXPECT_EQ(mesh->GetBumpTextureContainer()->Elements(),
            (std::vector<Vector2f>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
  EXPECT_TRUE(mesh->GetTextureContainer(2)->IsEmpty());
  EXPECT_TRUE(mesh->GetTextureContainer(0)->IsEmpty());
}

// Each particle's colour is copied to its four corners, so two colours become eight, in quad
// order.
TEST(ParticlesStream, ColoursAreCopiedToEveryCorner) {
  const uint8_t flags[5] = {0, 0, 0, 0, 0};
  StreamBuilder b = ParticlesBlock(2, 2, flags, {ColorRGB(1, 0, 0), ColorRGB(0, 0, 1)});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  Particles* particles = LoadedParticles(stream);
  ASSERT_NE(particles, nullptr);
  const std::vector<ColorRGB>& colors = particles->GetQuadMesh()->GetColorContainer()->Elements();
  ASSERT_EQ(colors.size(), 8u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(colors[i], ColorRGB(1, 0, 0)) << i;
  for (size_t i = 4; i < 8; ++i) EXPECT_EQ(colors[i], ColorRGB(0, 0, 1)) << i;
}

// A stored active quantity is kept within the particle count: 3 stays 3, 1000 becomes 3 and -7
// becomes 0.
TEST(ParticlesStream, ActiveQuantityIsKeptWithinTheParticles) {
  const uint8_t flags[5] = {0, 0, 0, 0, 0};
  for (int32_t stored : {3, 1000, -7}) {
    StreamBuilder b = ParticlesBlock(3, stored, flags);
    SceneStream stream;
    ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
    Particles* particles = LoadedParticles(stream);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->GetActiveQuantity(), stored < 0 ? 0 : 3) << stored;
    // Drawing then touches only the quads that exist.
    particles->GenerateParticles(*FacingCamera());
    // Whatever was stored, the mesh has exactly 12 corners for 3 particles, so generating writes
    // only quads that exist.
    EXPECT_EQ(Corners(*particles).size(), 12u);
  }
}

// The geometry part claims 1,000,000 vertices, and one size is read per vertex, so the sizes would
// run far past the two floats present. The load fails and no top-level object is kept.
TEST(ParticlesStream, SizesPastTheBlockFailTheLoad) {
  StreamBuilder b;
  b.TopLevel();
  zel_test::GeometryRecord(b, "ZelParticles", 1, 1000000, GeometryIds());
  b.Int32(1).Float(1).Byte(0).Float(1).Float(2);
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes));
  EXPECT_EQ(stream.GetTopLevelCount(), 0);
}

// The strings are: the header, active quantity, size adjust, use texture0 to texture3 at indexes 3
// to 6, and the bump flag as textureB at index 7. Floats print with six decimals.
TEST(ParticlesText, ListsTheFlagsAndSizes) {
  Pointer<Particles> particles = MakeParticles({{0, 0, 0}, {1, 0, 0}}, {1.5f, 2}, 0.5f);
  particles->SetUseTexture(3, true);
  std::unique_ptr<zel::TextTree> tree = particles->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 8);
  EXPECT_EQ(std::string(tree->GetString(1)), "active quantity = 2");
  EXPECT_EQ(std::string(tree->GetString(2)), "size adjust = 0.500000");
  EXPECT_EQ(std::string(tree->GetString(6)), "use texture3 = true");
  EXPECT_EQ(std::string(tree->GetString(7)), "use textureB = false");
  ASSERT_EQ(tree->GetChildCount(), 2);
  // Child 1 lists the sizes under a "sizes" heading, one string per particle.
  zel::TextTree* sizes = tree->GetChild(1);
  ASSERT_EQ(sizes->GetStringCount(), 3);
  EXPECT_EQ(std::string(sizes->GetString(0)), "sizes");
  EXPECT_EQ(std::string(sizes->GetString(1)), "1.500000");
  EXPECT_EQ(std::string(sizes->GetString(2)), "2.000000");
}

}  // namespace
