// The 3D layer as the player draws it: a document with a scene importer and a player-effect
// layer, loaded by the player, drawn into a device window and read back before the swap.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/animation/keyframe_controller.h"
#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_stack.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "platform/x11/x11_display.h"
#include "plugins/scene/ulk_player_effect.h"
#include "plugins/scene/ulk_plugin_descs.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/box2.h"
#include "runtime/chunk_reader.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/graphics_device.h"
#include "runtime/layer.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/param_group.h"
#include "runtime/player.h"
#include "runtime/scene.h"
#include "runtime/time_context.h"
#include "runtime/viewport.h"
#include "tests/platform/back_buffer_pixel.h"
#include "tests/platform/display_required.h"
#include "tests/scene_plugin/ulk_player_fixture.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

using namespace ulk_player_fixture;

namespace {

using gl_test::Pixel;
using gl_test::read_back;

const Pixel RED{255, 0, 0};
const Pixel BLUE{0, 0, 255};

constexpr int kLength = 100000;

// Draws its mesh's triangles from the arrays the renderer set up, as the model effect does, and
// notes what the frame looked like while it drew.
class ProbeEffect : public zel::EffectState {
 public:
  int32_t GetEffectType() override { return 0; }
  bool Draw() override {
    ++draws;
    glGetFloatv(GL_DEPTH_RANGE, depth_range);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    cull_face_on = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    zel::HostContext* context = zel::GetHostContext();
    had_host_context = context != nullptr;
    if (context != nullptr) {
      host_projection = context->GetShaderMatrix(zel::HostContext::MATRIX_PLAIN,
                                                 zel::HostContext::MATRIX_PROJECTION);
    }
    auto* mesh = dynamic_cast<zel::TriMesh*>(GetTarget());
    if (mesh == nullptr || mesh->GetIndexContainer() == nullptr) return true;
    zel::SmartIntDataContainer* indices = mesh->GetIndexContainer();
    glDrawElements(GL_TRIANGLES, indices->GetQuantity(), GL_UNSIGNED_INT, indices->GetData());
    return true;
  }

  int draws = 0;
  float depth_range[2] = {-1.0f, -1.0f};
  float projection[16] = {};
  bool cull_face_on = false;
  bool had_host_context = false;
  zel::Matrix4f host_projection;

 protected:
  ~ProbeEffect() override = default;
};

class UlkPlayerEffectDraw : public PlayerLayerTest {
 protected:
  // Loads the document of the scene and the layer; with `probe`, a probe effect joins the
  // loaded mesh.
  void load(const SceneSetup& scene_setup, const LayerSetup& layer_setup, bool probe = true) {
    zel::Pointer<zel::Node> root = square_scene(scene_setup);
    load(root.Get(), layer_setup, probe);
  }
  void load(zel::Node* root, const LayerSetup& layer_setup, bool probe) {
    close();
    open(square_document(root, layer_setup, kBackground, kLength));
    ASSERT_NE(importer(), nullptr);
    ASSERT_TRUE(importer()->GetRoot());
    if (probe) {
      m_probe = new ProbeEffect();
      ASSERT_TRUE(mesh()->AttachEffectState(m_probe.Get()));
    }
  }

  zel::TriMesh* mesh() {
    zel::Pointer<zel::Spatial> child = importer()->GetRoot()->GetChild(1);
    return static_cast<zel::TriMesh*>(child.Get());
  }

  zel::Pointer<ProbeEffect> m_probe;
};

TEST_F(UlkPlayerEffectDraw, TheMeshShowsItsColourAtTheCentreAndTheBackgroundAround) {
  load(SceneSetup{}, LayerSetup{});
  draw();
  EXPECT_EQ(m_probe->draws, 1);
  EXPECT_TRUE(m_probe->had_host_context);
  EXPECT_EQ(read_back(kWidth / 2, kHeight / 2), RED);
  EXPECT_EQ(read_back(2, 2), BLUE);
  EXPECT_EQ(read_back(kWidth - 3, kHeight - 3), BLUE);
}

// The whole road: the model effect comes out of the document's scene stream with its mesh.
TEST_F(UlkPlayerEffectDraw, TheStoredModelEffectDrawsTheMesh) {
  SceneSetup scene;
  scene.model_effect = true;
  scene.color = zel::ColorRGB(0.0f, 1.0f, 0.0f);
  load(scene, LayerSetup{}, false);
  ASSERT_NE(mesh()->GetEffectStates(), nullptr);
  EXPECT_EQ(mesh()->GetEffectStates()->GetEffectType(), 0);
  draw();
  EXPECT_EQ(read_back(kWidth / 2, kHeight / 2), (Pixel{0, 255, 0}));
  EXPECT_EQ(read_back(kWidth / 2 + 10, kHeight / 2 - 10), (Pixel{0, 255, 0}));
  EXPECT_EQ(read_back(2, 2), BLUE);
  EXPECT_EQ(read_back(kWidth - 3, kHeight / 2), BLUE);
}

// The root's light and material reach the mesh: the square shows the material's diffuse
// colour scaled by the light's intensity (nothing ambient anywhere); with the light off the
// renderer turns lighting off and the mesh is drawn in its plain white.
TEST_F(UlkPlayerEffectDraw, TheScenesLightAndMaterialShadeTheMesh) {
  struct Case {
    bool on;
    float intensity;
    Pixel expected;
  };
  const Case cases[] = {
      {true, 1.0f, {0, 255, 0}},
      {true, 0.5f, {0, 128, 0}},
      {false, 1.0f, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.on << " " << c.intensity);
    SceneSetup scene;
    scene.model_effect = true;
    scene.lit = true;
    scene.light_on = c.on;
    scene.light_intensity = c.intensity;
    scene.color = zel::ColorRGB(0.0f, 1.0f, 0.0f);
    load(scene, LayerSetup{}, false);
    draw();
    const Pixel centre = read_back(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre.r, c.expected.r, 2);
    EXPECT_NEAR(centre.g, c.expected.g, 2);
    EXPECT_NEAR(centre.b, c.expected.b, 2);
    EXPECT_EQ(read_back(2, 2), BLUE);
  }
}

// A keyframe controller stored with the mesh moves it with scene time: at 0 s the square sits
// at the centre, at 1 s three units (48 pixels) to the right.
TEST_F(UlkPlayerEffectDraw, AStoredKeyframeControllerMovesTheMesh) {
  SceneSetup scene;
  scene.model_effect = true;
  scene.color = zel::ColorRGB(0.0f, 1.0f, 0.0f);
  zel::Pointer<zel::Node> root = square_scene(scene);
  zel::Pointer<zel::Spatial> square = root->GetChild(1);
  zel::Pointer<zel::KeyframeController> keys = new zel::KeyframeController();
  keys->SetTranslation({0.0f, 1.0f}, {zel::Vector3f(0, 0, 0), zel::Vector3f(3, 0, 0)});
  keys->SetMaxTime(1.0f);
  keys->SetObject(square.Get());
  ASSERT_TRUE(square->SetControllers(keys.Get()));
  load(root.Get(), LayerSetup{}, false);

  const Pixel GREEN{0, 255, 0};
  const int right = kWidth / 2 + 48;
  draw(0);
  EXPECT_EQ(read_back(kWidth / 2, kHeight / 2), GREEN);
  EXPECT_EQ(read_back(right, kHeight / 2), BLUE);
  draw(static_cast<int>(m_time.get_ticks_per_second()));
  EXPECT_EQ(read_back(kWidth / 2, kHeight / 2), BLUE);
  EXPECT_EQ(read_back(right, kHeight / 2), GREEN);
}

TEST_F(UlkPlayerEffectDraw, AMeshWithoutEffectsDrawsNothing) {
  load(SceneSetup{}, LayerSetup{}, false);
  draw();
  EXPECT_EQ(read_back(kWidth / 2, kHeight / 2), BLUE);
}

// The scene still moves on: its transforms and the scene time are those of the frame.
TEST_F(UlkPlayerEffectDraw, ACameraIndexOutsideTheListDrawsNothingButUpdatesTheScene) {
  for (int camera : {1, -1}) {
    SCOPED_TRACE(camera);
    LayerSetup layer;
    layer.camera = camera;
    load(SceneSetup{}, layer);
    mesh()->SetLocalTranslate(zel::Vector3f(0.25f, 0.0f, 0.0f));
    draw();
    EXPECT_EQ(m_probe->draws, 0);
    EXPECT_EQ(read_back(kWidth / 2, kHeight / 2), BLUE);
    EXPECT_FLOAT_EQ(mesh()->GetWorldTransform().m[0][3], 0.25f);
  }
}

TEST_F(UlkPlayerEffectDraw, TimeScaleAndShiftMapLayerTimeToSceneTime) {
  LayerSetup layer;
  layer.time_scale = 2.0f;
  layer.time_shift = 1.5f;
  load(SceneSetup{}, layer);
  draw(static_cast<int>(m_time.get_ticks_per_second()));
  EXPECT_NEAR(effect()->GetLastSceneTime(), 3.5f, 1e-4f);
  EXPECT_NEAR(mesh()->GetTime(), 3.5f, 1e-4f);
}

// A square larger than the view: only the layer's rectangle shows it.
TEST_F(UlkPlayerEffectDraw, PositionScaleAndSizeMoveTheScissorBox) {
  SceneSetup scene;
  scene.half_side = 100.0f;
  LayerSetup layer;
  layer.position = Vector2C(40, 30);
  layer.size = Vector2C(20, 10);
  layer.scale = Vector2C(2, 2);
  load(scene, layer);
  draw();
  // The rectangle is 40 x 20 around (40, 30); layout space has y up, as OpenGL.
  const int gl_y = 30;
  EXPECT_EQ(read_back(40, gl_y), RED);
  EXPECT_EQ(read_back(22, gl_y), RED);
  EXPECT_EQ(read_back(57, gl_y + 8), RED);
  EXPECT_EQ(read_back(17, gl_y), BLUE);
  EXPECT_EQ(read_back(63, gl_y), BLUE);
  EXPECT_EQ(read_back(40, gl_y + 13), BLUE);
  EXPECT_EQ(read_back(40, gl_y - 13), BLUE);
  EXPECT_EQ(read_back(kWidth / 2, kHeight / 2), BLUE);
}

// The clip distances choose the part of the frustum's depth interval that the layer uses.
TEST_F(UlkPlayerEffectDraw, TheDepthRangeFollowsTheClipDistances) {
  SceneSetup scene;
  scene.frustum_near = 1.0f;
  scene.frustum_far = 101.0f;
  scene.clip_near = 1.0f;
  scene.clip_far = 51.0f;
  load(scene, LayerSetup{});
  draw();
  ASSERT_EQ(m_probe->draws, 1);
  EXPECT_NEAR(m_probe->depth_range[0], 0.0f, 1e-6f);
  EXPECT_NEAR(m_probe->depth_range[1], 0.5f, 1e-6f);
  float after[2] = {};
  glGetFloatv(GL_DEPTH_RANGE, after);
  EXPECT_FLOAT_EQ(after[0], 0.0f);
  EXPECT_FLOAT_EQ(after[1], 1.0f);
}

// The square is moved 5 units further away than the camera's target distance. Perspective
// (90 degrees) then shows it half as large as at the target distance: 8 pixels from the centre
// each way; orthographic (5 units of half height at any distance) keeps 16 pixels.
TEST_F(UlkPlayerEffectDraw, OrthographicAndPerspectiveCamerasProjectDifferently) {
  for (bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic);
    SceneSetup scene;
    scene.orthographic = orthographic;
    load(scene, LayerSetup{});
    mesh()->SetLocalTranslate(zel::Vector3f(0.0f, 0.0f, -kCameraDistance));
    draw();
    const int cx = kWidth / 2;
    const int cy = kHeight / 2;
    for (int d : {0, 5}) {
      EXPECT_EQ(read_back(cx + d, cy), RED) << d;
      EXPECT_EQ(read_back(cx, cy - d), RED) << d;
    }
    EXPECT_EQ(read_back(cx + 12, cy), orthographic ? RED : BLUE);
    EXPECT_EQ(read_back(cx, cy + 12), orthographic ? RED : BLUE);
    EXPECT_EQ(read_back(cx + 20, cy), BLUE);
    EXPECT_EQ(read_back(cx, cy - 20), BLUE);
    // The projection the record hands to shaders is OpenGL's, rows first.
    float transposed[16];
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) transposed[r * 4 + c] = m_probe->projection[c * 4 + r];
    }
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m_probe->host_projection.m[i / 4][i % 4], transposed[i]);
  }
}

// With the override the scene's states (here the default culling) are not sent, and what the
// earlier layers left stays in force.
TEST_F(UlkPlayerEffectDraw, OverrideStateKeepsTheStatesOfTheLayersBefore) {
  for (int override_state : {0, 1}) {
    SCOPED_TRACE(override_state);
    LayerSetup layer;
    layer.override_state = override_state;
    load(SceneSetup{}, layer);
    draw(0, [] { glDisable(GL_CULL_FACE); });
    ASSERT_EQ(m_probe->draws, 1);
    EXPECT_EQ(m_probe->cull_face_on, override_state == 0);
  }
}

// Attributes and client arrays are as the layer found them.
TEST_F(UlkPlayerEffectDraw, TheLayerLeavesTheOpenGLStateAsItFoundIt) {
  load(SceneSetup{}, LayerSetup{});
  draw(0, [] {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_TEXTURE);
  });
  ASSERT_EQ(m_probe->draws, 1);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_TEXTURE);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
  EXPECT_EQ(zel::GetHostContext(), nullptr);
}

// The container the document stored is the scene's state as it was saved: neither the first
// look at the groups nor the first frame rebuilds it from the scene (which has no controllers).
TEST_F(UlkPlayerEffectDraw, TheStoredExposedGroupsSurviveTheFirstFrame) {
  LayerSetup layer;
  layer.exposed_group = "Lights";
  load(SceneSetup{}, layer);
  EXPECT_EQ(effect()->get_param_group_count(), 3);
  draw();
  EXPECT_EQ(effect()->GetCurrentImporter(), importer());
  EXPECT_EQ(effect()->get_param_group_count(), 3);
  ASSERT_NE(effect()->get_param_group(2), nullptr);
  EXPECT_STREQ(effect()->get_param_group(2)->get_name(), "Lights");
}

// A class the player does not know (a later kind of node, say) makes the whole stream load
// nothing: the layer then draws nothing, and nothing fails.
TEST_F(UlkPlayerEffectDraw, AStreamWithAnUnknownClassLoadsNothingAndDrawsNothing) {
  zel::Pointer<zel::Node> root = square_scene(SceneSetup{});
  Bytes body = ulk_fixture::scene_body(root.Get());
  const std::string known = "ZelTriMesh";
  auto at = std::search(body.begin(), body.end(), known.begin(), known.end());
  ASSERT_NE(at, body.end());
  at[3] = 'Q';  // "ZelQriMesh"
  open(layer_document(body, LayerSetup{}, kBackground, kLength));
  ASSERT_NE(importer(), nullptr);
  EXPECT_FALSE(importer()->GetRoot());
  draw();
  EXPECT_EQ(read_back(kWidth / 2, kHeight / 2), BLUE);
}

// A negative scale swaps the rectangle's corners back, so hits still land inside.
TEST_F(UlkPlayerEffectDraw, ANegativeScaleKeepsTheRectangleOrdered) {
  LayerSetup layer;
  layer.scale = Vector2C(-1, 1);
  load(SceneSetup{}, layer);
  draw();
  const Box2C box = effect()->get_bbox();
  EXPECT_LE(box.min.x, box.max.x);
  EXPECT_TRUE(effect()->hit_test(Vector2C(kWidth * 0.5f, kHeight * 0.5f)));
  EXPECT_FALSE(effect()->hit_test(Vector2C(kWidth * 2.0f, kHeight * 0.5f)));
}

}  // namespace
