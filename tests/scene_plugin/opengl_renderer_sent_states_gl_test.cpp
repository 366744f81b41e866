// What the renderer sends a mesh: consecutive meshes that share their states cost only the
// calls that differ, and whatever else touched OpenGL in between is set right again.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/alpha_state.h"
#include "engine/scene/ambient_light.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/camera.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/node.h"
#include "engine/scene/planar_reflection.h"
#include "engine/scene/planar_shadow.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_data_container.h"
#include "engine/scene/vertex_color_state.h"
#include "engine/scene/zbuffer_state.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "tests/scene_plugin/counting_renderer_fixture.h"
#include "tests/scene_plugin/gl_call_counter.h"
#include "tests/scene_plugin/mesh_field_fixture.h"
#include "tests/scene_plugin/opengl_context_fixture.h"

namespace {

using scene_plugin_test::DrawFieldFrame;
using scene_plugin_test::DrawSceneFrame;
using scene_plugin_test::MakeMeshField;
using scene_plugin_test::MakeSquare;
using scene_plugin_test::MeshField;
using zel::Pointer;
using zel::RenderState;

const std::vector<uint8_t> kBlack = {0, 0, 0, 255};
const std::vector<uint8_t> kWhite = {255, 255, 255, 255};
const std::vector<uint8_t> kRed = {255, 0, 0, 255};
const std::vector<uint8_t> kBlue = {0, 0, 255, 255};

// Red colours at every vertex of the square.
void PaintRed(zel::TriMesh& mesh) {
  zel::Pointer<zel::SmartColorRGBDataContainer> colors = new zel::SmartColorRGBDataContainer(4);
  for (int32_t i = 0; i < 4; ++i) colors->Set(i, zel::ColorRGB(1.0f, 0.0f, 0.0f));
  mesh.SetColorContainer(colors.Get());
  mesh.SelectBufferUsage();
}

// An effect that, like most effects, sets OpenGL state in its draw: here a test that no
// fragment passes.
class RejectingEffect : public zel::EffectState {
 public:
  int32_t GetEffectType() override { return 9; }
  bool Draw() override {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NEVER, 0.0f);
    return true;
  }
};

Pointer<zel::AlphaState> RejectingAlphaState() {
  Pointer<zel::AlphaState> alpha = new zel::AlphaState();
  alpha->Test = 1;
  alpha->Compare = RenderState::NEVER;
  return alpha;
}

class SentStatesGlTest : public scene_plugin_test::CountingRendererGlTest {
 protected:
  void SetUp() override {
    CountingRendererGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  struct Frame {
    int64_t calls = 0;
    std::string breakdown;
  };
  Frame CountedFrame(const MeshField& field) {
    gl_call_counter::Counting counting;
    DrawFieldFrame(*renderer_, field);
    return {counting.Calls(), counting.Breakdown()};
  }
};

TEST_F(SentStatesGlTest, ConsecutiveMeshesSharingTheirStatesCostAtMostFifteenCallsEach) {
  // Both fields have four nodes, so they change material equally often: the difference is
  // what 96 more meshes cost while their states stay.
  const MeshField few = MakeMeshField(4, 1);
  const MeshField many = MakeMeshField(4, 25);
  DrawFieldFrame(*renderer_, many);  // one-time work of the first frame out of the way
  const Frame small = CountedFrame(few);
  const Frame large = CountedFrame(many);
  const double per_mesh = static_cast<double>(large.calls - small.calls) / 96.0;
  EXPECT_LE(per_mesh, 15.0) << "calls a mesh; the frame of 100 meshes:\n" << large.breakdown
                            << "the frame of 4:\n" << small.breakdown;
}

TEST_F(SentStatesGlTest, EveryMeshOfTheFieldIsDrawn) {
  // Sixteen squares on a 4 x 4 grid of 4-pixel cells, each square 2 pixels wide at the cell's
  // lower left; unlit and without colours, so white.
  const MeshField field = MakeMeshField(2, 8);
  ASSERT_EQ(field.columns, 4);
  DrawFieldFrame(*renderer_, field);
  DrawFieldFrame(*renderer_, field);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(Pixel(4 * column, 4 * row), kWhite) << column << ", " << row;
      EXPECT_EQ(Pixel(4 * column + 3, 4 * row + 3), kBlack) << column << ", " << row;
    }
  }
}

// Two squares with the same states, 8 pixels apart: the first one's chain ends in an effect
// that turns on an alpha test rejecting everything. The second square's alpha state (no test)
// is the one already sent for the first, so only forgetting after the effect sends it again.
TEST_F(SentStatesGlTest, AStateAnEffectChangedIsSentAgainForTheNextMesh) {
  const MeshField field = MakeMeshField(1, 2);
  field.meshes[0]->AttachEffectState(new RejectingEffect());
  DrawFieldFrame(*renderer_, field);
  EXPECT_EQ(Pixel(1, 1), kWhite);  // drawn before the effect ran
  EXPECT_EQ(Pixel(9, 1), kWhite);
}

// Three squares with the same states, the middle one with red vertex colours (in a 2 x 2 grid
// of 8-pixel cells: lower left, lower right, upper left). The colour array leaves OpenGL's
// current colour at the last vertex's, so the white of the first square no longer holds for
// the third.
TEST_F(SentStatesGlTest, AMeshWithoutColoursAfterOneWithColoursIsWhite) {
  const MeshField field = MakeMeshField(1, 3);
  ASSERT_EQ(field.columns, 2);
  PaintRed(*field.meshes[1]);
  std::string breakdown;
  {
    gl_call_counter::Counting counting;
    DrawFieldFrame(*renderer_, field);
    breakdown = counting.Breakdown();
  }
  // Drivers may keep the colour the array left undefined, so the white is also counted going
  // out for the first square and again for the third.
  EXPECT_NE(breakdown.find("glColor4f 2\n"), std::string::npos) << breakdown;
  EXPECT_EQ(Pixel(1, 1), kWhite);
  EXPECT_EQ(Pixel(9, 1), kRed);
  EXPECT_EQ(Pixel(1, 9), kWhite);
}

// Three squares lit by a white ambient light, all with one blue material, placed as above. The
// first two follow their vertex colours (red, by colour material), which leaves those colours
// in OpenGL's material; the last one has colour material off, no colours of its own, and has
// to show the blue material again, though the material sent for it is the one sent before.
TEST_F(SentStatesGlTest, AMaterialTheVertexColoursOverwroteIsSentAgainOnceTheyStopFollowing) {
  const MeshField field = MakeMeshField(1, 3);
  ASSERT_EQ(field.columns, 2);
  Pointer<zel::AmbientLight> light = new zel::AmbientLight();
  light->SetAmbient(zel::ColorRGB(1.0f, 1.0f, 1.0f));
  light->SetOn(true);
  Pointer<zel::LightState> lit = new zel::LightState();
  lit->AttachLight(light.Get());
  Pointer<zel::MaterialState> blue = new zel::MaterialState();
  blue->Ambient = zel::ColorRGB(0.0f, 0.0f, 1.0f);
  blue->Diffuse = zel::ColorRGB(0.0f, 0.0f, 0.0f);
  blue->Specular = zel::ColorRGB(0.0f, 0.0f, 0.0f);
  Pointer<zel::VertexColorState> following = new zel::VertexColorState();
  following->Enabled = 1;
  following->Source = zel::VertexColorState::AMBIENT_AND_DIFFUSE;
  Pointer<zel::VertexColorState> not_following = new zel::VertexColorState();
  for (size_t i = 0; i < field.meshes.size(); ++i) {
    zel::TriMesh& mesh = *field.meshes[i];
    mesh.GetResolvedStates()[RenderState::LIGHT] = lit.Get();
    mesh.GetResolvedStates()[RenderState::MATERIAL] = blue.Get();
    const bool follows = i < 2;
    mesh.GetResolvedStates()[RenderState::VERTEX_COLOR] =
        follows ? following.Get() : not_following.Get();
    if (follows) PaintRed(mesh);
  }
  DrawFieldFrame(*renderer_, field);
  EXPECT_EQ(Pixel(1, 1), kRed);
  EXPECT_EQ(Pixel(9, 1), kRed);
  EXPECT_EQ(Pixel(1, 9), kBlue);
}

// Two 3D layers share the context: the second one's scene tests alpha against NEVER, and the
// first one's next frame must not trust what it sent in its last.
TEST_F(SentStatesGlTest, AStateAnotherLayerChangedIsSentAgainAtTheFrameStart) {
  const MeshField first = MakeMeshField(1, 2);
  const MeshField second = MakeMeshField(1, 2);
  const Pointer<zel::AlphaState> rejecting = RejectingAlphaState();
  for (zel::TriMesh* mesh : second.meshes) {
    mesh->GetResolvedStates()[RenderState::ALPHA] = rejecting.Get();
  }
  Pointer<zel::VantOGLRenderer> other = new zel::VantOGLRenderer(kWidth, kHeight);
  other->ProbeExtensions();

  DrawFieldFrame(*renderer_, first);
  DrawFieldFrame(*other, second);
  ASSERT_TRUE(IsOn(GL_ALPHA_TEST));
  glClear(GL_COLOR_BUFFER_BIT);
  DrawFieldFrame(*renderer_, first);
  EXPECT_EQ(Pixel(1, 1), kWhite);
  EXPECT_EQ(Pixel(9, 1), kWhite);
  EXPECT_FALSE(IsOn(GL_ALPHA_TEST));
}

// A mirror or a shadow between two meshes with the same states: the pass sets depth and
// blending itself, so the second mesh's states have to go out again. Every mesh blends and
// tests depth with GEQUAL; read back after the frame, OpenGL holds the last mesh's states.
TEST_F(SentStatesGlTest, StatesArePutBackAfterTheMirrorAndShadowPasses) {
  ASSERT_TRUE(renderer_->HasStencilBuffer);
  Pointer<zel::BlendingState> blending = new zel::BlendingState();
  blending->Enabled = 1;
  blending->SourceFactor = zel::BlendingState::ONE;
  blending->DestinationFactor = zel::BlendingState::ONE;
  Pointer<zel::ZBufferState> depth = new zel::ZBufferState();
  depth->Enabled = 1;
  depth->Writable = 1;
  depth->Compare = RenderState::GEQUAL;
  auto mesh = [&] {
    Pointer<zel::TriMesh> square = MakeSquare(0.5f);
    zel::Spatial::UpdateRenderStates(square.Get(), nullptr);
    square->GetResolvedStates()[RenderState::BLENDING] = blending.Get();
    square->GetResolvedStates()[RenderState::ZBUFFER] = depth.Get();
    return square;
  };
  enum Pass { MIRROR, SHADOW };
  for (const Pass pass : {MIRROR, SHADOW}) {
    Pointer<zel::Node> root = new zel::Node();
    Pointer<zel::Node> node;
    if (pass == MIRROR) {
      Pointer<zel::PlanarReflection> mirror = new zel::PlanarReflection();
      ASSERT_TRUE(mirror->SetPlane(mesh().Get()));
      ASSERT_TRUE(mirror->SetReflectedObject(mesh().Get()));
      mirror->Normal = {0, 0, 1};
      mirror->StencilValue = 1;
      mirror->Reflectance = 0.5f;
      node = mirror.Get();
    } else {
      Pointer<zel::PlanarShadow> shadow = new zel::PlanarShadow();
      ASSERT_TRUE(shadow->SetPlane(mesh().Get()));
      ASSERT_TRUE(shadow->SetCaster(mesh().Get()));
      shadow->Normal = {0, 0, 1};
      shadow->StencilValue = 1;
      node = shadow.Get();
    }
    root->SetChild(0, mesh().Get());
    root->SetChild(1, node.Get());
    root->SetChild(2, mesh().Get());
    root->UpdateWorldState(0.0f);
    Pointer<zel::Camera> camera = new zel::Camera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    DrawSceneFrame(*renderer_, *root, *camera);
    EXPECT_TRUE(IsOn(GL_BLEND)) << pass;
    EXPECT_EQ(GetInt(GL_BLEND_SRC), GL_ONE) << pass;
    EXPECT_EQ(GetInt(GL_BLEND_DST), GL_ONE) << pass;
    EXPECT_TRUE(IsOn(GL_DEPTH_TEST)) << pass;
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_GEQUAL) << pass;
  }
}

}  // namespace
