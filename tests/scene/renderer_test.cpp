/*
 * Tests Renderer through RecordingRenderer, which logs each call it receives by name with its
 * argument so the tests can compare the sequence. They cover the order states are applied in, the
 * keep and override flags, and skipping of null or wrong-kind slots. Other tests cover viewport
 * and size changes that are reported to the camera, camera reference counts, and texture unit
 * allocation. The rest cover the constants computed from fog, material, light and camera state,
 * release calls reaching every live renderer, DrawScene's preconditions, and the renderer's text
 * tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/alpha_state.h"
#include "engine/scene/ambient_light.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/camera.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/default_render_states.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/fog_state.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/point_light.h"
#include "engine/scene/render_state_stack.h"
#include "engine/scene/spatial.h"
#include "engine/scene/spot_light.h"
#include "engine/scene/texture_state.h"
#include "tests/scene/recording_renderer.h"

using namespace zel;
using zel_test::RecordingRenderer;

namespace {

// The same order as the state type indices 0 to 13, one call per kind.
const std::vector<std::string> kApplyOrder = {
    "SetAlphaState",   "SetBlendingState", "SetDitherState",      "SetCullState",
    "SetFogState",     "SetLightState",    "SetMaterialState",    "SetPolygonOffsetState",
    "SetShadeState",   "SetTextureState",  "SetVertexColorState", "SetWireframeState",
    "SetZBufferState", "SetCgFXState"};

// Fills every slot with its default so each test overrides only the slots it cares about.
void FillDefaults(Renderer::StateArray& states) {
  for (int32_t t = 0; t < RenderState::TYPE_COUNT; ++t) states[t] = DefaultRenderStates[t];
}

std::vector<std::string> Without(std::vector<std::string> names, const std::string& name) {
  // Takes its own copy and erases every match, so calls can be nested to drop several names.
  std::erase(names, name);
  return names;
}

class SizeCamera : public Camera {
 public:
  // Records every size the renderer reports, so a test can tell whether a size change was passed
  // on.
  void SetViewSize(int32_t width, int32_t height) override { sizes.push_back({width, height}); }
  std::vector<std::pair<int32_t, int32_t>> sizes;

 protected:
  ~SizeCamera() override = default;
};

// A leaf that logs its draws.
class DrawnLeaf : public Spatial {
 public:
  // Counts draws only; the empty bound and state updates keep DrawScene from needing real
  // geometry.
  void Draw(Renderer& renderer) override {
    ++draws;
    (void)renderer;
  }
  void UpdateWorldBound() override {}
  void UpdateRenderState(RenderStateStack&) override {}
  int draws = 0;

 protected:
  ~DrawnLeaf() override = default;
};

}  // namespace

TEST(Renderer, ApplyRenderStatesSendsEveryKindInOrder) {
  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  Renderer::StateArray states;
  FillDefaults(states);
  Pointer<CullState> cull(new CullState());
  states[RenderState::CULL] = cull.Get();
  renderer->ApplyRenderStates(states);
  EXPECT_EQ(renderer->Operations(), kApplyOrder);
  // The replaced cull slot is passed through as given, while the other slots carry the defaults.
  EXPECT_EQ(renderer->ArgumentsOf("SetCullState"), std::vector<const void*>{cull.Get()});
  EXPECT_EQ(renderer->ArgumentsOf("SetAlphaState"),
            std::vector<const void*>{DefaultRenderStates[RenderState::ALPHA]});
}

TEST(Renderer, KeepAndOverrideFlags) {
  struct Case {
    bool keep_alpha, keep_blending, keep_texture, override_states;
    std::vector<std::string> expected;
  } cases[] = {
      {false, false, true, false, Without(kApplyOrder, "SetTextureState")},
      {true, false, false, false, Without(kApplyOrder, "SetAlphaState")},
      {false, true, false, false, Without(kApplyOrder, "SetBlendingState")},
      {true, true, true, false,
       Without(Without(Without(kApplyOrder, "SetAlphaState"), "SetBlendingState"),
               "SetTextureState")},
      {false, false, false, true, {}},
      {true, true, true, true, {}},
  };
  for (const Case& c : cases) {
    Pointer<RecordingRenderer> renderer(new RecordingRenderer());
    renderer->KeepAlpha = c.keep_alpha;
    renderer->KeepBlending = c.keep_blending;
    renderer->KeepTexture = c.keep_texture;
    renderer->SetOverrideState(c.override_states);
    Renderer::StateArray states;
    FillDefaults(states);
    renderer->ApplyRenderStates(states);
    EXPECT_EQ(renderer->Operations(), c.expected);
    renderer->Clear();
    // After Clear, restoring the defaults sends the same set of calls as applying them did.
    renderer->RestoreDefaultStates();
    std::vector<std::string> restored = c.expected;
    // The defaults go out with the cull state before the dither state.
    for (size_t i = 0; i + 1 < restored.size(); ++i) {
      if (restored[i] == "SetDitherState") {
        std::swap(restored[i], restored[i + 1]);
        break;
      }
    }
    EXPECT_EQ(renderer->Operations(), restored);
  }
}

TEST(Renderer, MissingOrForeignStatesAreSkipped) {
  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  Renderer::StateArray states;
  FillDefaults(states);
  states[RenderState::FOG] = nullptr;
  Pointer<AlphaState> alpha(new AlphaState());
  states[RenderState::TEXTURE] = alpha.Get();  // an alpha state in the texture slot
  renderer->ApplyRenderStates(states);
  // A null slot and a slot holding a state of another kind are each skipped, and the other calls
  // still go out in order.
  EXPECT_EQ(renderer->Operations(),
            Without(Without(kApplyOrder, "SetFogState"), "SetTextureState"));
}

TEST(Renderer, ViewportAndSize) {
  Pointer<RecordingRenderer> renderer(new RecordingRenderer(640, 480));
  EXPECT_EQ(renderer->Quantity, 640 * 480);
  EXPECT_EQ(renderer->BackgroundColor, ColorRGB(1, 1, 1));
  Pointer<SizeCamera> camera(new SizeCamera());
  renderer->SetCamera(camera.Get());

  // A zero width is ignored: the width stays 640 and the camera is not told.
  renderer->Resize(0, 480);
  EXPECT_EQ(renderer->Width, 640);
  EXPECT_TRUE(camera->sizes.empty());
  renderer->Resize(320, 200);
  // 320 * 200 = 64000.
  EXPECT_EQ(renderer->Quantity, 64000);
  ASSERT_EQ(camera->sizes.size(), 1u);
  EXPECT_EQ(camera->sizes[0], std::make_pair(320, 200));

  // The arguments are left, top, right, bottom, so the width is 110 - 10 = 100, the height 70 - 20
  // = 50, and Quantity 5000.
  renderer->SetViewport(10, 20, 110, 70);
  EXPECT_EQ(renderer->ViewportX, 10);
  EXPECT_EQ(renderer->ViewportY, 20);
  EXPECT_EQ(renderer->Width, 100);
  EXPECT_EQ(renderer->Height, 50);
  EXPECT_EQ(renderer->Quantity, 5000);
  ASSERT_EQ(camera->sizes.size(), 2u);
  EXPECT_EQ(camera->sizes[1], std::make_pair(100, 50));
  // Right equal to left gives zero width, so the viewport and the camera are left alone.
  renderer->SetViewport(10, 20, 10, 70);  // empty: nothing
  EXPECT_EQ(renderer->Width, 100);
  EXPECT_EQ(camera->sizes.size(), 2u);

  // A negative x is refused and ViewportX stays at 10.
  renderer->SetViewportOrigin(-1, 5);
  EXPECT_EQ(renderer->ViewportX, 10);
  renderer->SetViewportOrigin(3, 4);
  EXPECT_EQ(renderer->ViewportX, 3);
  EXPECT_EQ(renderer->ViewportY, 4);
}

TEST(Renderer, CameraIsCountedAndHandedBack) {
  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  Pointer<Camera> a(new Camera());
  Pointer<Camera> b(new Camera());
  // SetCamera hands back the previous camera, which is null the first time; the renderer then
  // holds a second reference.
  EXPECT_EQ(renderer->SetCamera(a.Get()), nullptr);
  EXPECT_EQ(a->GetReferenceCount(), 2);
  // Setting the same camera again returns it and leaves its count at 2.
  EXPECT_EQ(renderer->SetCamera(a.Get()).Get(), a.Get());
  EXPECT_EQ(a->GetReferenceCount(), 2);
  EXPECT_EQ(renderer->SetCamera(b.Get()).Get(), a.Get());
  EXPECT_EQ(a->GetReferenceCount(), 1);
  EXPECT_EQ(renderer->GetCamera().Get(), b.Get());
  // Dropping the renderer releases its reference to the camera.
  renderer = nullptr;
  EXPECT_EQ(b->GetReferenceCount(), 1);
}

TEST(Renderer, AllocateTextureUnit) {
  struct Case {
    // Fields: unit count, used-unit mask, requested unit, expected result, mask afterwards.
    int32_t unit_count, mask, request, expected, mask_after;
  } cases[] = {
      {4, 0b1000, -1, 2, 0b1100}, {4, 0b1111, -1, -1, 0b1111}, {0, 0, -1, -1, 0},
      {4, 0, 4, -1, 0},           {4, 0, 1, 1, 0b0010},        {4, 0b0010, 1, -1, 0b0010},
      {8, 0, -1, 3, 0b1000},      {2, 0b0001, -1, 1, 0b0011},  {4, 0, -5, 3, 0b1000},
  };
  for (const Case& c : cases) {
    Pointer<RecordingRenderer> renderer(new RecordingRenderer());
    renderer->TextureUnitCount = c.unit_count;
    renderer->TextureUnitMask = c.mask;
    EXPECT_EQ(renderer->AllocateTextureUnit(c.request), c.expected) << c.request;
    EXPECT_EQ(renderer->TextureUnitMask, c.mask_after) << c.request;
  }
}

TEST(Renderer, StateConstants) {
  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  Pointer<Camera> camera(new Camera());
  // The camera's location is (1, 2, 3), which appears as the constant for type 0.
  camera->SetFrame(Vector3f(1, 2, 3), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
  renderer->SetCamera(camera.Get());

  Pointer<FogState> fog(new FogState());
  fog->Enabled = 1;
  fog->Start = 2;
  fog->End = 9;
  fog->Density = 0.5f;
  fog->Color = ColorRGB(0.1f, 0.2f, 0.3f);
  Pointer<MaterialState> material(new MaterialState());
  material->Emissive = ColorRGB(1, 2, 3);
  material->Specular = ColorRGB(4, 5, 6);
  material->Shininess = 0.25f;
  Pointer<PointLight> point(new PointLight());
  point->SetLocation(Vector3f(4, 5, 6));
  point->SetDiffuse(ColorRGB(0.5f, 0.6f, 0.7f));
  point->SetAttenuation(1.0f, 0.5f, 0.25f);
  point->SetIntensity(2.0f);
  Pointer<SpotLight> spot(new SpotLight());
  spot->SetLocation(Vector3f(7, 8, 9));
  spot->SetDirection(Vector3f(0, -1, 0));
  spot->SetAngle(1.0471976f);  // pi / 3: the cosine as radians is 0.5
  spot->SetExponent(3.0f);
  Pointer<DirectionalLight> sun(new DirectionalLight());
  sun->SetDirection(Vector3f(0, 0, -1));
  sun->SetAmbient(ColorRGB(0.2f, 0.2f, 0.2f));
  sun->SetOn(false);
  Pointer<LightState> lights(new LightState());
  // Slots 0 to 2 hold the point, spot and directional lights; the directional light is switched
  // off.
  lights->Lights[0] = point.Get();
  lights->Lights[1] = spot.Get();
  lights->Lights[2] = sun.Get();

  Renderer::StateArray states;
  FillDefaults(states);
  states[RenderState::FOG] = fog.Get();
  states[RenderState::MATERIAL] = material.Get();
  states[RenderState::LIGHT] = lights.Get();

  struct Case {
    int32_t type, index;
    float expected[4];
  } cases[] = {
      {0, 0, {1, 2, 3, 1}},      {1, 0, {0, 1, 0, 0}},   {2, 0, {-1, 0, 0, 0}},
      {3, 0, {9, 9, 9, 9}},      {5, 0, {1, 2, 3, 1}},   {8, 0, {0.1f, 0.2f, 0.3f, 1}},
      {9, 0, {2, 9, 0.5f, 1}},   {10, 0, {1, 2, 3, 9}},  {13, 0, {4, 5, 6, 9}},
      {14, 0, {0.25f, 9, 9, 9}}, {15, 0, {4, 5, 6, 1}},  {15, 1, {7, 8, 9, 1}},
      {15, 2, {0, 0, 0, 1}},     {16, 0, {1, 0, 0, 0}},  {16, 1, {0, -1, 0, 0}},
      {16, 2, {0, 0, -1, 0}},    {17, 2, {0, 0, 0, 1}},  {18, 0, {0.5f, 0.6f, 0.7f, 1}},
      {18, 5, {0, 0, 0, 1}},     {20, 0, {0, 1, 0, 1}},  {21, 0, {1, 0.5f, 0.25f, 2}},
      {21, 8, {0, 0, 0, 0}},     {21, -1, {0, 0, 0, 0}}, {22, 0, {9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    // Prefilled with 9s so the cases show which components a type leaves untouched: type 3 and the
    // unknown type 22 write nothing, and type 14 writes only the first component.
    float out[4] = {9, 9, 9, 9};
    renderer->ComputeStateConstant(out, states, c.type, c.index);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(out[i], c.expected[i], 1e-6f)
          << "type " << c.type << " index " << c.index << " component " << i;
    }
  }
  float out[4] = {9, 9, 9, 9};
  // For the spot light in slot 1, component 0 is its angle passed through unchanged, component 1
  // is 0.5 and component 3 is its exponent.
  renderer->ComputeStateConstant(out, states, 20, 1);
  EXPECT_NEAR(out[0], 1.0471976f, 1e-6f);
  EXPECT_NEAR(out[1], 0.5f, 1e-6f);
  EXPECT_EQ(out[3], 3.0f);
}

TEST(Renderer, LiveListReachesEveryRenderer) {
  Pointer<RecordingRenderer> a(new RecordingRenderer());
  Pointer<RecordingRenderer> b(new RecordingRenderer());
  int dummy = 0;
  auto* texture = reinterpret_cast<Texture*>(&dummy);  // only passed on, never used
  // Every renderer still alive receives the release call.
  Renderer::ReleaseTextureEverywhere(texture);
  EXPECT_EQ(a->ArgumentsOf("ReleaseTexture"), std::vector<const void*>{texture});
  EXPECT_EQ(b->ArgumentsOf("ReleaseTexture"), std::vector<const void*>{texture});
  // Once a is dropped, only b is checked for the shader release.
  a = nullptr;
  auto* shader = reinterpret_cast<Shader*>(&dummy);
  Renderer::ReleaseShaderEverywhere(shader);
  EXPECT_EQ(b->ArgumentsOf("ReleaseShader"), std::vector<const void*>{shader});
}

TEST(Renderer, DrawSceneNeedsACameraAndSkipsForceCulledRoots) {
  Pointer<RecordingRenderer> renderer(new RecordingRenderer());
  Pointer<DrawnLeaf> leaf(new DrawnLeaf());
  // Without a camera, DrawScene draws nothing.
  renderer->DrawScene(leaf.Get());
  EXPECT_EQ(leaf->draws, 0);
  Pointer<Camera> camera(new Camera());
  renderer->SetCamera(camera.Get());
  renderer->DrawScene(leaf.Get());
  EXPECT_EQ(leaf->draws, 1);
  // A force-culled root is skipped, so the count stays at 1.
  leaf->SetForceCull(true);
  renderer->DrawScene(leaf.Get());
  EXPECT_EQ(leaf->draws, 1);
  // A null scene is accepted, and the renderer can still begin a scene afterwards.
  renderer->DrawScene(nullptr);
  EXPECT_TRUE(renderer->BeginScene());
}

TEST(Renderer, NotStoredAndTextTree) {
  Pointer<RecordingRenderer> renderer(new RecordingRenderer(320, 200));
  // A renderer has no disk size and cannot be registered with a stream, so it is never saved.
  EXPECT_EQ(renderer->GetDiskSize(), 0);
  SceneStream stream;
  EXPECT_FALSE(renderer->Register(stream));
  std::unique_ptr<TextTree> tree = renderer->BuildTextTree(true);
  // The header plus width, height and background colour lines.
  ASSERT_EQ(tree->GetStringCount(), 4);
  EXPECT_STREQ(tree->GetString(1), "width = 320");
  EXPECT_STREQ(tree->GetString(2), "height = 200");
  EXPECT_STREQ(tree->GetString(3), "background color = (r: 1.000000, g: 1.000000, b: 1.000000)");
  EXPECT_EQ(tree->GetChildCount(), 1);
  Pointer<Camera> camera(new Camera());
  camera->SetName("cam");
  renderer->SetCamera(camera.Get());
  // Setting a camera adds a second child to the tree, and FindByName reaches the camera through
  // the renderer.
  EXPECT_EQ(renderer->BuildTextTree(true)->GetChildCount(), 2);
  EXPECT_EQ(renderer->FindByName("cam"), camera.Get());
}
