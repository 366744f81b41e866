// One frame of the per-frame protocol on a graph read from stream bytes, drawn through the
// recording renderer: state propagation (inner states win, lights merge without duplicates),
// the update passes, the camera a camera node carries, and what gets drawn in which order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/default_render_states.h"
#include "engine/scene/light_node.h"
#include "engine/scene/light_state.h"
#include "engine/scene/node.h"
#include "engine/scene/point_light.h"
#include "engine/scene/switch_node.h"
#include "engine/scene/wireframe_state.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"
#include "tests/scene/spatial_leaf.h"

using namespace zel;
using zel_test::RecordingRenderer;
using zel_test::SpatialPart;
using zel_test::StreamBuilder;
using zel_test::TestLeaf;

namespace {

// Ids of the records below.
enum : uint32_t {
  ROOT = 1, CAMERA_NODE = 2, SWITCH = 3, LEAF_A = 4, LEAF_B = 5, HIDDEN = 6, LEAF_C = 7,
  LIGHT_NODE = 8, CULL = 10, WIRE = 11, ROOT_LIGHTS = 12, SWITCH_LIGHTS = 13, CAMERA = 20,
  LAMP_1 = 21, LAMP_2 = 22, LAMP_3 = 23
};

StreamBuilder& PointLightRecord(StreamBuilder& b, uint32_t id, const char* name) {
  b.ObjectPart("ZelPointLight", id, name, 0, static_cast<int32_t>(id), 0);
  for (int i = 0; i < 9; ++i) b.Float(1);
  b.Float(1).Float(0).Float(0).Float(1).Byte(0).Byte(1).Byte(1).Int32(0).Float(0);
  return b.Float(0).Float(0).Float(0);
}

StreamBuilder& LightStateRecord(StreamBuilder& b, uint32_t id, std::vector<uint32_t> lights) {
  b.ObjectPart("ZelLightState", id, "", 0, static_cast<int32_t>(id), 0);
  lights.resize(8, 0);
  for (uint32_t light : lights) b.UInt32(light);
  return b;
}

// Root (cull state, lights 1 and 2) over: a camera node at z = 10; a switch (lights 2 and 3)
// showing leaf B of A and B; a hidden leaf; leaf C with a wireframe state; a light node at
// y = 5 carrying lamp 1.
std::vector<uint8_t> SceneBytes() {
  StreamBuilder b;
  SpatialPart root;
  root.state_ids = {CULL, ROOT_LIGHTS};
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelNode", ROOT, {CAMERA_NODE, SWITCH, HIDDEN, LEAF_C, LIGHT_NODE},
                       root);
  SpatialPart at_z;
  at_z.local_translate = Vector3f(0, 0, 10);
  zel_test::NodeRecord(b, "ZelCameraNode", CAMERA_NODE, {}, at_z).UInt32(CAMERA);
  SpatialPart switch_part;
  switch_part.state_ids = {SWITCH_LIGHTS};
  zel_test::NodeRecord(b, "ZelSwitchNode", SWITCH, {LEAF_A, LEAF_B}, switch_part).Int32(1);
  zel_test::LeafRecord(b, LEAF_A, "A");
  zel_test::LeafRecord(b, LEAF_B, "B");
  SpatialPart hidden;
  hidden.visible = 0;
  zel_test::LeafRecord(b, HIDDEN, "hidden", hidden);
  SpatialPart wired;
  wired.state_ids = {WIRE};
  zel_test::LeafRecord(b, LEAF_C, "C", wired);
  SpatialPart at_y;
  at_y.local_translate = Vector3f(0, 5, 0);
  zel_test::NodeRecord(b, "ZelLightNode", LIGHT_NODE, {}, at_y).UInt32(LAMP_1);
  b.ObjectPart("ZelCullState", CULL, "cull", 0, CULL, 0).Byte(1).Int32(1).Int32(0);
  b.ObjectPart("ZelWireframeState", WIRE, "wire", 0, WIRE, 0).Byte(1);
  LightStateRecord(b, ROOT_LIGHTS, {LAMP_1, LAMP_2});
  LightStateRecord(b, SWITCH_LIGHTS, {LAMP_2, LAMP_3});
  b.ObjectPart("ZelCamera", CAMERA, "eye", 0, CAMERA, 0);
  b.Float(1).Float(100).Float(-0.5f).Float(0.5f).Float(0.5f).Float(-0.5f);
  b.Float(0).Float(1).Float(1).Float(0);
  for (int i = 0; i < 12; ++i) b.Float(0);
  b.Int32(0).Int32(0).Float(45).Float(10).Byte(0).Byte(2).Byte(0).Byte(0).Float(1).Float(100);
  PointLightRecord(b, LAMP_1, "lamp 1");
  PointLightRecord(b, LAMP_2, "lamp 2");
  PointLightRecord(b, LAMP_3, "lamp 3");
  return b.bytes;
}

TestLeaf* Leaf(Node& root, const char* name) {
  return static_cast<TestLeaf*>(Object::CastTo(root.FindByName(name), TestLeaf::TYPE));
}

std::vector<std::string> LightNames(RenderState* state) {
  std::vector<std::string> names;
  auto* lights = static_cast<LightState*>(Object::CastTo(state, LightState::TYPE));
  if (!lights) return names;
  for (const Pointer<Light>& light : lights->Lights) {
    if (light) names.emplace_back(light->GetName());
  }
  return names;
}

}  // namespace

TEST(SpatialFrame, ALoadedSceneUpdatesAndDrawsThroughTheRenderer) {
  SceneStream stream;
  const std::vector<uint8_t> bytes = SceneBytes();
  ASSERT_TRUE(zel_test::LoadBytes(stream, bytes));
  Pointer<Node> root = static_cast<Node*>(Object::CastTo(stream.GetTopLevel(0), Node::TYPE));
  ASSERT_TRUE(root);
  TestLeaf* a = Leaf(*root, "A");
  TestLeaf* b = Leaf(*root, "B");
  TestLeaf* c = Leaf(*root, "C");
  ASSERT_TRUE(a && b && c);
  auto* carrier = static_cast<CameraNode*>(root->GetChild(0).Get());
  ASSERT_NE(carrier->GetCamera(), nullptr);

  // The frame, in the scene player's order.
  const float t = 2.5f;
  Spatial::UpdateRenderStates(root.Get(), nullptr);
  root->UpdatePreprocessControllers(t);
  root->UpdateWorldState(t);
  root->UpdateWorldBound();
  root->UpdatePostprocessControllers(t);
  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  renderer->SetCamera(carrier->GetCamera());
  carrier->GetCamera()->Update(t);
  renderer->RestoreDefaultStates();
  zel_test::ClearDrawLog();
  ASSERT_TRUE(renderer->BeginScene());
  renderer->Clear();
  renderer->DrawScene(root.Get());
  renderer->EndScene();
  renderer->SetCamera(nullptr);

  EXPECT_EQ(carrier->GetCamera()->GetLocation(), Vector3f(0, 0, 10));
  auto* lamp = static_cast<PointLight*>(root->FindByName("lamp 1"));
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->GetLocation(), Vector3f(0, 5, 0));
  EXPECT_EQ(a->GetTime(), t) << "the switch updates its hidden children too";

  // The switch shows B only; the hidden leaf is skipped; C comes last.
  EXPECT_EQ(TestLeaf::draw_log, (std::vector<TestLeaf*>{b, c}));
  // Each drawn leaf sends its 14 states in kind order.
  const std::vector<std::string> one_leaf = {
      "SetAlphaState",         "SetBlendingState",     "SetDitherState",  "SetCullState",
      "SetFogState",           "SetLightState",        "SetMaterialState",
      "SetPolygonOffsetState", "SetShadeState",        "SetTextureState", "SetVertexColorState",
      "SetWireframeState",     "SetZBufferState",      "SetCgFXState"};
  std::vector<std::string> expected = one_leaf;
  expected.insert(expected.end(), one_leaf.begin(), one_leaf.end());
  EXPECT_EQ(renderer->Operations(), expected);

  Object* cull = root->FindByName("cull");
  Object* wire = root->FindByName("wire");
  EXPECT_EQ(renderer->ArgumentsOf("SetCullState"), (std::vector<const void*>{cull, cull}));
  EXPECT_EQ(renderer->ArgumentsOf("SetWireframeState"),
            (std::vector<const void*>{DefaultRenderStates[RenderState::WIREFRAME], wire}));
  // Lights accumulate from the root down, each once.
  EXPECT_EQ(LightNames(b->resolved[RenderState::LIGHT].Get()),
            (std::vector<std::string>{"lamp 1", "lamp 2", "lamp 3"}));
  EXPECT_EQ(LightNames(c->resolved[RenderState::LIGHT].Get()),
            (std::vector<std::string>{"lamp 1", "lamp 2"}));

  // Saving the loaded graph gives the bytes it was read from.
  std::vector<uint8_t> saved = zel_test::SaveObjects({root.Get()});
  SceneStream again;
  ASSERT_TRUE(zel_test::LoadBytes(again, saved));
  EXPECT_EQ(zel_test::SaveObjects({again.GetTopLevel(0)}), saved);
  EXPECT_EQ(saved.size(), bytes.size());
}
