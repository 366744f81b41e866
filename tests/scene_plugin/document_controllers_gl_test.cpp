// Track controllers played from a document as the player gets it: each case keys one field of
// the fixture's square scene (a colour, a placement, a switch), the document is made by
// importing the scene file and pointing the player effect at it, and the frames at the first
// and the last key show the keyed value.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/color_rgb_vant_controller.h"
#include "engine/animation/euler_vant_controller.h"
#include "engine/animation/float_vant_controller.h"
#include "engine/animation/int_vant_controller.h"
#include "engine/animation/quaternion_vant_controller.h"
#include "engine/animation/raw_key_list.h"
#include "engine/animation/vector2_vant_controller.h"
#include "engine/animation/vector3_vant_controller.h"
#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/light.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/node.h"
#include "engine/scene/spatial.h"
#include "plugins/scene/ulk_player_effect.h"
#include "tests/platform/back_buffer_pixel.h"
#include "tests/scene/spatial_leaf.h"
#include "tests/scene_plugin/ulk_player_fixture.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

using namespace ulk_player_fixture;

namespace {

using gl_test::Pixel;
using gl_test::read_back;

const Pixel CONTROLLERS_RED{255, 0, 0};
const Pixel GREEN{0, 255, 0};
const Pixel CONTROLLERS_BLUE{0, 0, 255};

constexpr int kControllersLength = 100000;
// 120 beats per minute with beat division 4: the scene's ticks per second.
constexpr int kControllersTicksPerSecond = 2048;
// One scene unit at the square's distance, in pixels.
constexpr float kControllersPixelsPerUnit = kWidth / 2.0f / kCameraDistance;

// The lit scene's material and light, held by its root.
zel::MaterialState* material_of(zel::Node* root) {
  for (const zel::Pointer<zel::RenderState>& state : root->GetRenderStates()) {
    if (auto* material = dynamic_cast<zel::MaterialState*>(state.Get())) return material;
  }
  return nullptr;
}

zel::Light* light_of(zel::Node* root) {
  for (const zel::Pointer<zel::RenderState>& state : root->GetRenderStates()) {
    if (auto* lights = dynamic_cast<zel::LightState*>(state.Get())) return lights->Lights[0].Get();
  }
  return nullptr;
}

// Two keys, at 0 s and 1 s (on the host's key grid), of the channels given.
std::unique_ptr<zel::RawKeyList> two_keys(const std::vector<float>& first,
                                          const std::vector<float>& last) {
  auto keys = std::make_unique<zel::RawKeyList>();
  // Each record is filled before the next is added, which may move the list.
  const std::vector<float>* values[2] = {&first, &last};
  for (int k = 0; k < 2; ++k) {
    zel::RawKey& record = keys->Add();
    record.Time = static_cast<float>(k);
    for (size_t i = 0; i < values[k]->size(); ++i) record.Values[i] = (*values[k])[i];
  }
  return keys;
}

// A host-linked, exposed controller of the object's field under `param_id`, first in its list.
template <class Controller>
Controller* key(zel::Object* object, int32_t param_id, const std::vector<float>& first,
                const std::vector<float>& last) {
  auto* controller = new Controller();
  controller->SetName("track");
  controller->SetHostLinked(true);
  controller->SetExposed(true);
  controller->SetParamId(param_id);
  controller->SetRawKeys(two_keys(first, last));
  controller->SetObject(object);
  object->SetControllers(controller);
  return controller;
}

// The fixture's red square, its mesh named "square".
zel::Node* plain_scene(bool lit = false) {
  SceneSetup setup;
  setup.model_effect = true;
  setup.lit = lit;
  return square_scene(setup);
}

zel::Spatial* square_of(zel::Node* root) { return root->GetChild(1).Get(); }

// What a case holds beside its graph.
using Kept = std::vector<zel::Pointer<zel::Object>>;

// The square turned about z by an Euler compound whose Z component goes from 0 to 45 degrees.
// The compound refers to its component without a count, so `kept` holds it.
zel::Node* turning_scene(Kept& kept) {
  zel::Node* root = plain_scene();
  zel::Spatial* square = square_of(root);
  auto* rotation = new zel::EulerVantController();
  rotation->SetName("square rotation");
  rotation->SetHostLinked(true);
  rotation->SetParamId(zel::Spatial::KEY_LOCAL_ROTATE);
  auto* z = new zel::FloatVantController();
  z->SetName("square rotation Z");
  z->SetHostLinked(true);
  z->SetExposed(true);
  z->SetValueKind(zel::FloatVantController::ANGLE);
  z->SetParamId(zel::CompoundVantController::KEY_Z);
  z->SetRawKeys(two_keys({0.0f}, {45.0f}));
  z->SetObject(rotation);
  kept.emplace_back(z);
  rotation->SetReferences({nullptr, nullptr, z});
  rotation->SetObject(square);
  square->SetControllers(rotation);
  return root;
}

// The square turned about the line of sight by a rotation track from 0 to 45 degrees. The track
// exposes no parameter: the import builds it from the raw keys and the document keeps only it.
zel::Node* quaternion_turning_scene(Kept&) {
  zel::Node* root = plain_scene();
  zel::Spatial* square = square_of(root);
  auto* rotation = new zel::QuaternionVantController();
  rotation->SetName("square rotation");
  rotation->SetHostLinked(true);
  rotation->SetParamId(zel::Spatial::KEY_LOCAL_ROTATE);
  // Half of the 45 degrees, in radians (W first).
  const float half_angle = 0.39269908f;
  rotation->SetRawKeys(two_keys({1, 0, 0, 0}, {std::cos(half_angle), 0, 0, std::sin(half_angle)}));
  rotation->SetObject(square);
  square->SetControllers(rotation);
  return root;
}

struct At {
  float x, y;
};
struct Probe {
  At at;
  Pixel expected;
};

struct Case {
  const char* name;
  std::function<zel::Node*(Kept&)> scene;
  // At the first key (tick 0) and at the last (one second).
  std::vector<Probe> first;
  std::vector<Probe> last;
  // Groups of parameters the document brings for the track.
  int exposed_groups = 1;
};

const Case kCases[] = {
    {"IntSwitchesTheCullFace",
     [](Kept&) {
       zel::Node* root = plain_scene();
       auto* cull = new zel::CullState();
       cull->SetName("cull");
       static_cast<zel_test::StatesNode<zel::Node>*>(root)->Attach(cull);
       key<zel::IntVantController>(cull, 1276, {zel::CullState::BACK}, {zel::CullState::FRONT});
       return root;
     },
     {{{0, 0}, CONTROLLERS_RED}},
     {{{0, 0}, CONTROLLERS_BLUE}}},
    {"IntAsBooleanHidesTheNode",
     [](Kept&) {
       zel::Node* root = plain_scene();
       key<zel::IntVantController>(square_of(root), zel::Spatial::KEY_VISIBLE, {1}, {0})
           ->SetValueKind(zel::IntVantController::BOOLEAN);
       return root;
     },
     {{{0, 0}, CONTROLLERS_RED}},
     {{{0, 0}, CONTROLLERS_BLUE}}},
    {"Vector2MovesTheNodeInItsPlane",
     [](Kept&) {
       zel::Node* root = plain_scene();
       key<zel::Vector2VantController>(square_of(root), zel::Spatial::KEY_LOCAL_TRANSLATE,
                                       {0, 0}, {2, 1.5f});
       return root;
     },
     {{{0, 0}, CONTROLLERS_RED}, {{2, 1.5f}, CONTROLLERS_BLUE}},
     {{{0, 0}, CONTROLLERS_BLUE}, {{2, 1.5f}, CONTROLLERS_RED}, {{2.7f, 2.2f}, CONTROLLERS_RED}}},
    {"Vector3ScalesTheNode",
     [](Kept&) {
       zel::Node* root = plain_scene();
       key<zel::Vector3VantController>(square_of(root), zel::Spatial::KEY_LOCAL_SCALE, {1, 1, 1},
                                       {2, 2, 2});
       return root;
     },
     {{{0, 0}, CONTROLLERS_RED}, {{1.5f, 1.5f}, CONTROLLERS_BLUE}, {{-1.5f, 0}, CONTROLLERS_BLUE}},
     {{{0, 0}, CONTROLLERS_RED},
      {{1.5f, 1.5f}, CONTROLLERS_RED},
      {{-1.5f, 0}, CONTROLLERS_RED},
      {{2.5f, 0}, CONTROLLERS_BLUE}}},
    // Turned by 45 degrees the square stands on a corner: the corner region empties and the
    // axis beyond the old side fills.
    {"EulerTurnsTheNode",
     turning_scene,
     {{{0.8f, 0.8f}, CONTROLLERS_RED},
      {{1.25f, 0}, CONTROLLERS_BLUE},
      {{0, 1.25f}, CONTROLLERS_BLUE}},
     {{{0.8f, 0.8f}, CONTROLLERS_BLUE},
      {{1.25f, 0}, CONTROLLERS_RED},
      {{0, 1.25f}, CONTROLLERS_RED}}},
    {"QuaternionTurnsTheNode",
     quaternion_turning_scene,
     {{{0.8f, 0.8f}, CONTROLLERS_RED},
      {{1.25f, 0}, CONTROLLERS_BLUE},
      {{0, 1.25f}, CONTROLLERS_BLUE}},
     {{{0.8f, 0.8f}, CONTROLLERS_BLUE},
      {{1.25f, 0}, CONTROLLERS_RED},
      {{0, 1.25f}, CONTROLLERS_RED}},
     0},
    {"ColorRGBKeysTheMaterial",
     [](Kept&) {
       zel::Node* root = plain_scene(true);
       zel::MaterialState* material = material_of(root);
       material->SetName("paint");
       key<zel::ColorRGBVantController>(material, 1074, {1, 0, 0, 1}, {0, 1, 0, 1});
       return root;
     },
     {{{0, 0}, CONTROLLERS_RED}, {{1.5f, 0}, CONTROLLERS_BLUE}},
     {{{0, 0}, GREEN}, {{1.5f, 0}, CONTROLLERS_BLUE}}},
    {"ColorRGBKeysTheLight",
     [](Kept&) {
       zel::Node* root = plain_scene(true);
       zel::Light* light = light_of(root);
       light->SetName("sun");
       key<zel::ColorRGBVantController>(light, zel::Light::KEY_DIFFUSE, {1, 1, 1, 1},
                                        {0.5f, 0.5f, 0.5f, 1});
       return root;
     },
     {{{0, 0}, CONTROLLERS_RED}},
     {{{0, 0}, Pixel{128, 0, 0}}}},
};

class DocumentControllers : public PlayerLayerTest, public ::testing::WithParamInterface<Case> {
 protected:
  void expect(const std::vector<Probe>& probes) {
    for (const Probe& probe : probes) {
      const int x =
          kWidth / 2 + static_cast<int>(std::lround(probe.at.x * kControllersPixelsPerUnit));
      const int y =
          kHeight / 2 + static_cast<int>(std::lround(probe.at.y * kControllersPixelsPerUnit));
      const Pixel seen = read_back(x, y);
      SCOPED_TRACE(testing::Message() << "at (" << probe.at.x << ", " << probe.at.y << ") "
                                      << seen << " for " << probe.expected);
      EXPECT_NEAR(seen.r, probe.expected.r, 3);
      EXPECT_NEAR(seen.g, probe.expected.g, 3);
      EXPECT_NEAR(seen.b, probe.expected.b, 3);
    }
  }
};

TEST_P(DocumentControllers, KeyedValueShowsAtBothKeys) {
  const Case& c = GetParam();
  Kept kept;
  zel::Pointer<zel::Node> root = c.scene(kept);
  const std::string path = ulk_fixture::write_temp_file(std::string(c.name) + ".ulk",
                                                        ulk_fixture::scene_file(root.Get()));
  open(imported_document(path.c_str(), LayerSetup{}, kBackground, kControllersLength));
  // The document brought the track's parameter, if it has one.
  ASSERT_NE(effect()->GetExposedParams(), nullptr);
  ASSERT_EQ(effect()->GetExposedParams()->GetGroupCount(), c.exposed_groups);
  {
    SCOPED_TRACE("first key");
    draw(0);
    expect(c.first);
  }
  {
    SCOPED_TRACE("last key");
    draw(kControllersTicksPerSecond);
    expect(c.last);
  }
}

INSTANTIATE_TEST_SUITE_P(Controllers, DocumentControllers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
