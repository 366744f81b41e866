#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/effects/effect_stream.h"
#include "engine/effects/effect_tex_displacement.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_scope.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/bump_map.h"
#include "engine/scene/camera.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/node.h"
#include "engine/scene/planar_reflection.h"
#include "engine/scene/planar_shadow.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"
#include "tests/scene_plugin/budget_probe_fixture.h"
#include "tests/scene_plugin/opengl_context_fixture.h"

namespace {

using zel::ColorRGB;
using zel::Pointer;
using zel::TriMesh;
using zel::Vector3f;

// Stands in for the model effect: draws the target mesh's triangles from the arrays the
// renderer has set up.
class PassTriangleDrawer : public zel::EffectState {
 public:
  int32_t GetEffectType() override { return 0; }
  bool Draw() override {
    auto* mesh = static_cast<TriMesh*>(zel::Object::CastTo(GetTarget(), TriMesh::TYPE));
    if (!mesh || !mesh->GetIndexContainer()) return false;
    glDrawElements(GL_TRIANGLES, 3 * mesh->GetTriangleQuantity(), GL_UNSIGNED_INT,
                   mesh->GetIndexContainer()->GetData());
    return true;
  }
};

// A rectangle from (x0, y0) to (x1, y1) at depth z (clip space: the matrices stay identity),
// facing +Z, in one colour, with normals and coordinates for the bump pass.
Pointer<TriMesh> Rectangle(float x0, float y0, float x1, float y1, float z, const ColorRGB& c) {
  Pointer<zel::SmartVector3fDataContainer> vertices = new zel::SmartVector3fDataContainer(4);
  Pointer<zel::SmartVector3fDataContainer> normals = new zel::SmartVector3fDataContainer(4);
  Pointer<zel::SmartColorRGBDataContainer> colors = new zel::SmartColorRGBDataContainer(4);
  Pointer<zel::SmartVector2fDataContainer> uv = new zel::SmartVector2fDataContainer(4);
  const Vector3f corners[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  const zel::Vector2f coordinates[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int32_t i = 0; i < 4; ++i) {
    vertices->Set(i, corners[i]);
    normals->Set(i, Vector3f(0, 0, 1));
    colors->Set(i, c);
    uv->Set(i, coordinates[i]);
  }
  Pointer<zel::SmartIntDataContainer> indices = new zel::SmartIntDataContainer(6);
  indices->Elements() = {0, 1, 2, 0, 2, 3};
  Pointer<TriMesh> mesh =
      new TriMesh(4, vertices.Get(), normals.Get(), colors.Get(), uv.Get(), 2, indices.Get(),
                  nullptr, nullptr, nullptr, uv.Get(), nullptr, nullptr, nullptr);
  mesh->AttachEffectState(new PassTriangleDrawer());
  return mesh;
}

class PassesGlTest : public scene_plugin_test::OpenGLContextTest {
 protected:
  void SetUp() override {
    OpenGLContextTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    renderer_ = new zel::VantOGLRenderer(kWidth, kHeight);
    renderer_->ProbeExtensions();
    renderer_->SetCamera(new zel::Camera());
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  void TearDown() override {
    if (renderer_) {
      renderer_->SetCamera(nullptr);
      renderer_->DisableShaders();
    }
    renderer_ = nullptr;
    OpenGLContextTest::TearDown();
  }

  // The node's draw inside a frame record, as the player makes one.
  void DrawInFrame(zel::Spatial& node) {
    zel::HostContext frame(zel::HostContextMode::FRAME);
    zel::HostContextScope scope(frame);
    node.Draw(*renderer_);
  }

  void ExpectPixel(int x, int y, int r, int g, int b) {
    const std::vector<uint8_t> p = Pixel(x, y);
    EXPECT_LE(std::abs(p[0] - r), 2) << "red at " << x << ", " << y;
    EXPECT_LE(std::abs(p[1] - g), 2) << "green at " << x << ", " << y;
    EXPECT_LE(std::abs(p[2] - b), 2) << "blue at " << x << ", " << y;
  }

  Pointer<zel::VantOGLRenderer> renderer_;
};

TEST_F(PassesGlTest, ReflectionAppearsOnlyInsideTheMirror) {
  ASSERT_TRUE(renderer_->HasStencilBuffer);
  // The mirror: the top-left quarter, blue. The object: right of the plane x = 0, red, farther
  // than the mirror so its image lies behind it.
  Pointer<TriMesh> mirror = Rectangle(-1, 0, 0, 1, 0, {0, 0, 1});
  Pointer<TriMesh> object = Rectangle(0.25f, -0.5f, 0.75f, 0.5f, 0.5f, {1, 0, 0});
  Pointer<zel::PlanarReflection> node = new zel::PlanarReflection();
  ASSERT_TRUE(node->SetPlane(mirror.Get()));
  ASSERT_TRUE(node->SetReflectedObject(object.Get()));
  node->Normal = {1, 0, 0};
  node->StencilValue = 1;
  node->Reflectance = 0.5f;
  glDepthRange(0.0, 1.0);

  DrawInFrame(*node);
  ExpectPixel(12, 8, 255, 0, 0);   // the object itself
  ExpectPixel(4, 10, 128, 0, 128);  // its image, half blended with the mirror
  ExpectPixel(4, 6, 0, 0, 0);       // the image outside the mirror is not drawn
  ExpectPixel(4, 14, 0, 0, 255);    // mirror without image
  GLdouble range[2] = {};
  glGetDoublev(GL_DEPTH_RANGE, range);
  EXPECT_EQ(range[0], 0.0);
  EXPECT_EQ(range[1], 1.0);
  EXPECT_FALSE(renderer_->InReflectionPass);
  EXPECT_FALSE(renderer_->ReverseCullFace);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
}

TEST_F(PassesGlTest, TheMirrorPlaneStandsWhereTheMirrorIsDrawn) {
  ASSERT_TRUE(renderer_->HasStencilBuffer);
  // The scene of the test above, all of it moved left by 0.25 by a parent: the mirror covers
  // x from -1 to -0.25 above y = 0, its plane is x = -0.25, the object lies from 0 to 0.5 and
  // its image from -1 to -0.5.
  Pointer<zel::Node> parent = new zel::Node();
  parent->SetLocalTranslate(Vector3f(-0.25f, 0, 0));
  Pointer<TriMesh> mirror = Rectangle(-1, 0, 0, 1, 0, {0, 0, 1});
  Pointer<TriMesh> object = Rectangle(0.25f, -0.5f, 0.75f, 0.5f, 0.5f, {1, 0, 0});
  Pointer<zel::PlanarReflection> node = new zel::PlanarReflection();
  ASSERT_TRUE(node->SetPlane(mirror.Get()));
  ASSERT_TRUE(node->SetReflectedObject(object.Get()));
  node->Normal = {1, 0, 0};
  node->StencilValue = 1;
  node->Reflectance = 0.5f;
  parent->SetChild(0, node.Get());
  parent->SetChild(1, mirror.Get());
  parent->SetChild(2, object.Get());
  parent->UpdateWorldState(0.0f);
  glDepthRange(0.0, 1.0);

  DrawInFrame(*node);
  ExpectPixel(10, 8, 255, 0, 0);   // the object itself, at x = 0.3125
  ExpectPixel(2, 10, 128, 0, 128);  // its image at x = -0.6875, half blended with the mirror
  ExpectPixel(5, 10, 0, 0, 255);    // the mirror at x = -0.3125, no image that close to it
  ExpectPixel(4, 14, 0, 0, 255);    // the mirror above the image
}

TEST_F(PassesGlTest, AScaledMirrorScalesItsPointOnThePlane) {
  ASSERT_TRUE(renderer_->HasStencilBuffer);
  // The mirror, stored twice as large and halved by its own scale, covers x from -1 to 0 above
  // y = 0; its point on the plane, stored at x = -0.5, stands at x = -0.25. The object lies
  // from x = 0 to 0.5, so its image lies from -1 to -0.5.
  Pointer<TriMesh> mirror = Rectangle(-2, 0, 0, 2, 0, {0, 0, 1});
  mirror->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
  mirror->UpdateWorldState(0.0f);
  Pointer<TriMesh> object = Rectangle(0, -0.5f, 0.5f, 0.5f, 0.5f, {1, 0, 0});
  Pointer<zel::PlanarReflection> node = new zel::PlanarReflection();
  ASSERT_TRUE(node->SetPlane(mirror.Get()));
  ASSERT_TRUE(node->SetReflectedObject(object.Get()));
  node->Normal = {1, 0, 0};
  node->PointOnPlane = {-0.5f, 0, 0};
  node->StencilValue = 1;
  node->Reflectance = 0.5f;
  glDepthRange(0.0, 1.0);

  DrawInFrame(*node);
  ExpectPixel(10, 8, 255, 0, 0);    // the object itself, at x = 0.3125
  ExpectPixel(2, 10, 128, 0, 128);  // its image at x = -0.6875, half blended with the mirror
  ExpectPixel(5, 10, 0, 0, 255);    // the mirror at x = -0.3125, no image that close to it
  ExpectPixel(2, 14, 0, 0, 255);    // the mirror above the image
}

TEST_F(PassesGlTest, ReflectionPassPutsBackTheDepthRangeItFound) {
  Pointer<TriMesh> mirror = Rectangle(-1, -1, 1, 1, 0, {0, 0, 1});
  Pointer<TriMesh> object = Rectangle(0.25f, -0.5f, 0.75f, 0.5f, 0.5f, {1, 0, 0});
  Pointer<zel::PlanarReflection> node = new zel::PlanarReflection();
  node->SetPlane(mirror.Get());
  node->SetReflectedObject(object.Get());
  node->Normal = {1, 0, 0};
  glDepthRange(0.25, 0.75);
  DrawInFrame(*node);
  GLdouble range[2] = {};
  glGetDoublev(GL_DEPTH_RANGE, range);
  EXPECT_EQ(range[0], 0.25);
  EXPECT_EQ(range[1], 0.75);
  glDepthRange(0.0, 1.0);
}

TEST_F(PassesGlTest, ShadowFallsOnThePlaneAwayFromTheLight) {
  ASSERT_TRUE(renderer_->HasStencilBuffer);
  // A green floor at z = 0.5 facing the light; a red caster at z = 0, lit along (1, 0, 1):
  // its shadow is the caster moved by +0.5 in x.
  Pointer<TriMesh> floor = Rectangle(-1, -1, 1, 1, 0.5f, {0, 1, 0});
  Pointer<TriMesh> caster = Rectangle(-0.25f, 0.25f, 0.25f, 0.75f, 0.0f, {1, 0, 0});
  Pointer<zel::DirectionalLight> light = new zel::DirectionalLight();
  light->SetDirection({1, 0, 1});
  Pointer<zel::PlanarShadow> node = new zel::PlanarShadow();
  ASSERT_TRUE(node->SetPlane(floor.Get()));
  ASSERT_TRUE(node->SetCaster(caster.Get()));
  node->SetLight(light.Get());
  node->Normal = {0, 0, -1};
  node->PointOnPlane = {0, 0, 0.5f};
  node->StencilValue = 2;

  DrawInFrame(*node);
  ExpectPixel(8, 12, 255, 0, 0);  // the caster
  ExpectPixel(13, 12, 0, 128, 0);  // its shadow
  ExpectPixel(13, 4, 0, 255, 0);   // the lit floor
  ExpectPixel(3, 12, 0, 255, 0);   // no shadow toward the light
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_FALSE(renderer_->OverrideStates);
}

TEST_F(PassesGlTest, BumpMappedQuadTakesTheLightVectorsAsColours) {
  ASSERT_TRUE(renderer_->CanDot3BumpMap);
  const ColorRGB grey{0.2f, 0.2f, 0.2f};
  Pointer<TriMesh> plain = Rectangle(-1, -1, 0, 1, 0, grey);
  Pointer<TriMesh> bumped = Rectangle(0, -1, 1, 1, 0, grey);
  Pointer<zel::BumpMap> node = new zel::BumpMap();
  ASSERT_TRUE(node->SetObject(bumped.Get()));
  Pointer<zel::DirectionalLight> light = new zel::DirectionalLight();
  light->SetDirection({0, 0, -1});
  node->LightSource = light;
  // The second pass adds nothing, so the first one shows.
  node->Blending = new zel::BlendingState();
  node->Blending->SourceFactor = zel::BlendingState::ZERO;
  node->Blending->DestinationFactor = zel::BlendingState::ONE;

  {
    zel::HostContext frame(zel::HostContextMode::FRAME);
    zel::HostContextScope scope(frame);
    renderer_->DrawTriMesh(*plain);
    node->Draw(*renderer_);
  }
  ExpectPixel(4, 8, 51, 51, 51);     // unlit
  ExpectPixel(12, 8, 128, 128, 255);  // light straight along the normal
  // The mesh keeps its own colours; the pass leaves no bump node or flags behind.
  const ColorRGB* own = bumped->GetColorContainer()->At(0);
  EXPECT_EQ(own->R, grey.R);
  EXPECT_EQ(own->B, grey.B);
  EXPECT_EQ(renderer_->PassObject, nullptr);
  EXPECT_FALSE(renderer_->KeepTexture);
  EXPECT_FALSE(renderer_->KeepBlending);
  EXPECT_EQ(node->Blending->Enabled, 0);
}

// Counts the draws of the mesh it is attached to.
class DrawCounter : public zel::EffectState {
 public:
  explicit DrawCounter(int64_t& draws) : m_draws(draws) {}
  int32_t GetEffectType() override { return 0; }
  bool Draw() override {
    ++m_draws;
    return true;
  }

 private:
  int64_t& m_draws;
};

// Gloss nodes each glossing the next, the last a mesh: each draws its object twice (the
// specular pass and the rest), so the mesh is drawn 2^length times.
struct GlossChain {
  std::vector<Pointer<zel::GlossMap>> nodes;
  Pointer<TriMesh> mesh = Rectangle(-1, -1, 1, 1, 0, {1, 1, 1});
  GlossChain(int32_t length, int64_t& draws) {
    mesh->AttachEffectState(new DrawCounter(draws));
    for (int32_t i = 0; i < length; ++i) nodes.push_back(new zel::GlossMap());
    for (int32_t i = 0; i + 1 < length; ++i) {
      nodes[static_cast<size_t>(i)]->SetObject(nodes[static_cast<size_t>(i + 1)].Get());
    }
    nodes.back()->SetObject(mesh.Get());
  }
};

TEST_F(PassesGlTest, ChainedGlossNodesDrawTwiceALevelWithinTheNestingLimit) {
  int64_t draws = 0;
  GlossChain three(3, draws);
  DrawInFrame(*three.nodes[0]);
  EXPECT_EQ(draws, 8);

  draws = 0;
  GlossChain at_the_limit(zel::DrawGuard::MAX_NESTING, draws);
  DrawInFrame(*at_the_limit.nodes[0]);
  EXPECT_EQ(draws, int64_t{1} << zel::DrawGuard::MAX_NESTING);

  // 18 levels would be 262,144 draws of the mesh: the nodes past the limit draw nothing.
  draws = 0;
  GlossChain long_chain(18, draws);
  DrawInFrame(*long_chain.nodes[0]);
  EXPECT_LE(draws, int64_t{1} << zel::DrawGuard::MAX_NESTING);
  EXPECT_EQ(renderer_->PassMode, 0);
  EXPECT_FALSE(renderer_->KeepBlending);
}

TEST_F(PassesGlTest, EffectNodesDrawnInsideOneOuterNodeStayWithinTheBudget) {
  // A gloss node over a group of 4,000 gloss nodes, each over a mesh of its own: the group is
  // drawn twice and each mesh twice a time, 16,000 mesh draws in 8,001 node draws. Past the
  // budget of node draws a node draws nothing.
  constexpr int32_t kInner = 4000;
  int64_t draws = 0;
  Pointer<zel::Node> group = new zel::Node();
  std::vector<Pointer<TriMesh>> meshes;
  for (int32_t i = 0; i < kInner; ++i) {
    meshes.push_back(Rectangle(-1, -1, 1, 1, 0, {1, 1, 1}));
    meshes.back()->AttachEffectState(new DrawCounter(draws));
    Pointer<zel::GlossMap> inner = new zel::GlossMap();
    ASSERT_TRUE(inner->SetObject(meshes.back().Get()));
    group->SetChild(i, inner.Get());
  }
  Pointer<zel::GlossMap> outer = new zel::GlossMap();
  ASSERT_TRUE(outer->SetObject(group.Get()));
  DrawInFrame(*outer);
  EXPECT_EQ(draws, 2 * (FrameBudgetC::FRAME_NODE_DRAWS - 1));
  // Outside a frame of the effect budget, the next outer draw has the whole count again.
  draws = 0;
  DrawInFrame(*outer);
  EXPECT_EQ(draws, 2 * (FrameBudgetC::FRAME_NODE_DRAWS - 1));
}

TEST_F(PassesGlTest, TheNodeDrawsOfAFrameShareOneCount) {
  // 55 chains of eight gloss nodes under one group, each over a mesh of its own: 255 node draws
  // and 256 mesh draws a chain. The frame's 4,096 node draws hold 16 chains whole (4,080); the
  // 17th gets 16: nodes 1 to 8, node 8 again in node 7's second pass, nodes 7, 8, 8 in node 6's,
  // and nodes 6, 7, 8, 8 in node 5's: six draws of node 8, 12 of its mesh. 4,108 in all.
  int64_t draws = 0;
  std::vector<std::unique_ptr<GlossChain>> chains;
  Pointer<zel::Node> group = new zel::Node();
  for (int32_t c = 0; c < 55; ++c) {
    chains.push_back(std::make_unique<GlossChain>(zel::DrawGuard::MAX_NESTING, draws));
    group->SetChild(c, chains.back()->nodes[0].Get());
  }
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    draws = 0;
    FrameBudgetC::FrameC budget_frame;
    DrawInFrame(*group);
    EXPECT_EQ(draws, 16 * 256 + 12);
    // Another outermost draw in the same frame has no node draws left.
    draws = 0;
    DrawInFrame(*chains[0]->nodes[0]);
    EXPECT_EQ(draws, 0);
  }
}

TEST_F(PassesGlTest, NestedGlossNodesOverAStreamShareTheFramesPrimitives) {
  // Eight gloss nodes, each glossing the next, over a mesh with a stream at its flare cap:
  // 256 draws of 32,000 flares, 8 million in all. The frame holds 1,048,576 primitives, 32 a
  // flare: one whole draw (1,024,000), 768 flares of the second, then none.
  int64_t draws = 0;
  GlossChain chain(zel::DrawGuard::MAX_NESTING, draws);
  Pointer<zel::EffectStream> stream = new zel::EffectStream();
  stream->ThreadCount = zel::EffectStream::MAX_THREADS;
  stream->FlareCount = 1000000;
  ASSERT_TRUE(chain.mesh->AttachEffectState(stream.Get()));
  std::vector<int64_t> used;
  ASSERT_TRUE(chain.mesh->AttachEffectState(new budget_probe::UsedPrimitives(used)));
  {
    FrameBudgetC::FrameC frame;
    DrawInFrame(*chain.nodes[0]);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES),
              FrameBudgetC::FRAME_PRIMITIVES);
    // One step a node draw: 255 of them.
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), 255);
  }
  EXPECT_EQ(draws, 256);
  const std::vector<int64_t> deltas = budget_probe::Deltas(used);
  ASSERT_EQ(deltas.size(), 256u);
  EXPECT_EQ(deltas[0], 32000 * FillWeigherC::QUAD_WEIGHT);
  EXPECT_EQ(deltas[1], 768 * FillWeigherC::QUAD_WEIGHT);
  for (size_t i = 2; i < deltas.size(); ++i) ASSERT_EQ(deltas[i], 0) << i;
}

TEST_F(PassesGlTest, ChainsOfGlossNodesOverADisplacementShareTheFramesPrimitives) {
  // Four chains of eight gloss nodes under one group, each over a mesh with a texture
  // displacement at its cell cap (128 x 128 raised boxes of 5 faces): 1,024 draws of 81,920
  // faces of 8 primitives. The first draw is whole; of the 49,152 faces left the second
  // draws 9,830 boxes (49,150 faces), the two faces' weight left stays, and none draws after.
  std::vector<std::unique_ptr<GlossChain>> chains;
  std::vector<int64_t> used;
  int64_t draws = 0;
  Pointer<zel::Node> group = new zel::Node();
  for (int32_t c = 0; c < 4; ++c) {
    chains.push_back(std::make_unique<GlossChain>(zel::DrawGuard::MAX_NESTING, draws));
    Pointer<zel::EffectTexDisplacement> field = new zel::EffectTexDisplacement();
    field->CellsX = field->CellsY = 100000;
    field->HeightOffset = 1.0f;
    ASSERT_TRUE(chains.back()->mesh->AttachEffectState(field.Get()));
    ASSERT_TRUE(chains.back()->mesh->AttachEffectState(new budget_probe::UsedPrimitives(used)));
    group->SetChild(c, chains.back()->nodes[0].Get());
  }
  {
    FrameBudgetC::FrameC frame;
    DrawInFrame(*group);
    EXPECT_LE(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES),
              FrameBudgetC::FRAME_PRIMITIVES);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), 4 * 255);
  }
  EXPECT_EQ(draws, 4 * 256);
  const std::vector<int64_t> deltas = budget_probe::Deltas(used);
  ASSERT_EQ(deltas.size(), 4u * 256u);
  EXPECT_EQ(deltas[0], 81920 * FillWeigherC::FACE_WEIGHT);
  EXPECT_EQ(deltas[1], 49150 * FillWeigherC::FACE_WEIGHT);
  for (size_t i = 2; i < deltas.size(); ++i) ASSERT_EQ(deltas[i], 0) << i;
}

TEST_F(PassesGlTest, NodeDrawsPastTheFramesStepsDrawNothing) {
  // With one step left in the frame, the outer node of a chain of three draws and its inner
  // ones draw nothing, so the mesh at the end is never drawn.
  int64_t draws = 0;
  GlossChain chain(3, draws);
  FrameBudgetC::FrameC frame;
  FrameBudgetC::take(FrameBudgetC::STEPS, FrameBudgetC::FRAME_STEPS - 1);
  DrawInFrame(*chain.nodes[0]);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::STEPS), 0);
  EXPECT_EQ(renderer_->PassMode, 0);
  EXPECT_FALSE(renderer_->KeepBlending);
}

}  // namespace
