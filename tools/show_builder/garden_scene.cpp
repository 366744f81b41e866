#include "tools/show_builder/garden_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/animation/keyframe_controller.h"
#include "engine/effects/effect_model.h"
#include "engine/foundation/quaternion.h"
#include "engine/scene/billboard_node.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/dlod_node.h"
#include "engine/scene/fog_state.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/node.h"
#include "engine/scene/planar_shadow.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/switch_node.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/clod_mesh.h"
#include "engine/surfaces/terrain_page.h"
#include "plugins/image/simple_image_effect.h"
#include "plugins/scene/player_transform_group.h"
#include "plugins/scene/ulk_player_effect.h"
#include "tools/show_builder/scene_parts.h"
#include "tools/show_builder/show_document.h"
#include "tools/show_builder/show_layers.h"
#include "tools/show_builder/show_media.h"

namespace garden_scene {

using namespace show_layers;

namespace {

using namespace scene_parts;
using zel::ColorRGB;
using zel::Quaternion;
using zel::Vector3f;

// Scene seconds of one beat at 120 bpm.
constexpr float kBeat = 0.5f;
constexpr float kSeconds = static_cast<float>((kToBeat - kFromBeat) * kBeat);
// The horizon's colour, which the fog fades the far land into.
const ColorRGB kFogColour(0.75f, 0.45f, 0.2f);
// Where the land's page lies (world y of its zero height).
constexpr float kLandBase = -2.0f;
// Where the plaza lies (world y) and the cube turns above it. The plaza keeps inside the
// land's level corridor: the land's grid rises from its columns at x = -2 and 2.
constexpr float kPlazaHeight = -1.9f;
constexpr float kPlazaHalfWidth = 2.2f;
const Vector3f kCubeCentre(0.0f, -0.5f, -1.5f);
const Vector3f kHillCentre(-3.8f, -2.2f, -6.0f);
constexpr Finish kFinish{0.4f, 0.3f, 0.2f};

// A level-of-detail mesh that stores the share of its collapses to show; it is stored as a
// plain level-of-detail mesh.
class LevelledClodMesh : public zel::ClodMesh {
 public:
  LevelledClodMesh(int32_t vertex_quantity, zel::SmartVector3fDataContainer* vertices,
                   zel::SmartVector3fDataContainer* normals, int32_t triangle_quantity,
                   zel::SmartIntDataContainer* indices, float coarseness)
      : ClodMesh(vertex_quantity, vertices, normals, nullptr, nullptr, triangle_quantity,
                 indices) {
    m_target_record = static_cast<int32_t>(coarseness * static_cast<float>(GetRecordCount() - 1));
  }

 protected:
  ~LevelledClodMesh() override = default;
};

// Rolling hills on both sides of a low, level corridor along the flight.
zel::TerrainPage* land() {
  constexpr uint16_t size = 33;
  constexpr float spacing = 1.0f;
  std::vector<uint16_t> heights(size * size);
  for (uint16_t row = 0; row < size; ++row) {
    for (uint16_t column = 0; column < size; ++column) {
      const float x = static_cast<float>(column) - 16.0f, y = static_cast<float>(row) - 16.0f;
      const float rolling = 0.5f + 0.25f * std::sin(0.7f * x + 0.3f * y) +
                            0.25f * std::cos(0.45f * y - 0.2f * x);
      const float away = std::clamp((std::fabs(x) - 2.5f) / 5.0f, 0.0f, 1.0f);
      heights[row * size + column] = static_cast<uint16_t>(65535.0f * rolling * away);
    }
  }
  auto* page = new zel::TerrainPage(size, std::move(heights), zel::Vector2f(-16.0f, -16.0f), 0.0f,
                                    3.5f, spacing);
  page->SetName("land");
  page->SetPixelTolerance(2.0f);
  // The page's height axis (model z) stands up.
  page->SetLocalRotate(turn(-90.0f, Vector3f(1.0f, 0.0f, 0.0f)));
  page->SetLocalTranslate(Vector3f(0.0f, kLandBase, 0.0f));
  page->AttachEffectState(new zel::EffectModel());
  return page;
}

// A round hill on an n x n grid, its height and slope from the same formula.
zel::ClodMesh* hill(float coarseness) {
  constexpr int32_t n = 16;
  constexpr float half = 2.4f, top = 2.6f;
  auto* vertices = new zel::SmartVector3fDataContainer((n + 1) * (n + 1));
  auto* normals = new zel::SmartVector3fDataContainer((n + 1) * (n + 1));
  for (int32_t j = 0; j <= n; ++j) {
    for (int32_t i = 0; i <= n; ++i) {
      const float x = half * (2.0f * i / n - 1.0f), z = half * (2.0f * j / n - 1.0f);
      const float ripple = 0.12f * std::sin(3.0f * x) * std::cos(2.5f * z);
      const float bell = std::exp(-(x * x + z * z) / 1.8f);
      const float y = top * bell + ripple;
      const float dx = top * bell * (-2.0f * x / 1.8f) + 0.36f * std::cos(3.0f * x) * std::cos(2.5f * z);
      const float dz = top * bell * (-2.0f * z / 1.8f) - 0.3f * std::sin(3.0f * x) * std::sin(2.5f * z);
      const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
      vertices->Set(j * (n + 1) + i, Vector3f(x, y, z));
      normals->Set(j * (n + 1) + i, Vector3f(-dx / length, 1.0f / length, -dz / length));
    }
  }
  auto* indices = new zel::SmartIntDataContainer();
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      // Counter-clockwise seen from above.
      indices->Elements().insert(indices->Elements().end(), {a, c, d, a, d, b});
    }
  }
  auto* mesh = new LevelledClodMesh((n + 1) * (n + 1), vertices, normals, 2 * n * n, indices,
                                    coarseness);
  mesh->SetName("hill");
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

// Unlit triangles with a colour per corner, drawn by the model effect.
zel::TriMesh* coloured(const char* name, const std::vector<Vector3f>& corners,
                       const std::vector<ColorRGB>& colours) {
  const auto count = static_cast<int32_t>(corners.size());
  auto* vertices = new zel::SmartVector3fDataContainer(count);
  auto* tints = new zel::SmartColorRGBDataContainer();
  auto* indices = new zel::SmartIntDataContainer(count);
  for (int32_t k = 0; k < count; ++k) {
    vertices->Set(k, corners[k]);
    tints->Elements().push_back(colours[k]);
    indices->Set(k, k);
  }
  auto* mesh = new zel::TriMesh(count, vertices, nullptr, tints, nullptr, count / 3, indices,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  mesh->SetName(name);
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

// The sand square the cube's shadow falls on, level at the plaza's height.
zel::TriMesh* plaza() {
  const float y = kPlazaHeight, x0 = -kPlazaHalfWidth, x1 = kPlazaHalfWidth;
  const float z0 = -4.5f, z1 = 1.2f;
  const ColorRGB sand(kPlazaRed, kPlazaGreen, kPlazaBlue);
  return coloured("plaza",
                  {{x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z1}, {x1, y, z0}, {x0, y, z0}},
                  std::vector<ColorRGB>(6, sand));
}

// A flat tree facing +z from its foot at the origin: a trunk and two stacked crowns, each a
// hair in front of the part it overlaps, so the depth test keeps them in that order.
zel::TriMesh* tree(float height, const ColorRGB& crown) {
  const ColorRGB bark(0.35f, 0.2f, 0.1f);
  const ColorRGB dark(crown.R * 0.5f, crown.G * 0.5f, crown.B * 0.5f);
  const ColorRGB light(std::min(1.0f, crown.R * 1.4f), std::min(1.0f, crown.G * 1.3f),
                       std::min(1.0f, crown.B * 1.4f));
  const float w = 0.1f * height, t = 0.3f * height, c = 0.35f * height;
  constexpr float kLayer = 0.01f;
  return coloured(
      "tree",
      {{-w, 0, 0}, {w, 0, 0}, {w, t, 0}, {-w, 0, 0}, {w, t, 0}, {-w, t, 0},
       {-c, 0.25f * height, kLayer}, {c, 0.25f * height, kLayer}, {0, 0.75f * height, kLayer},
       {-0.8f * c, 0.55f * height, 2 * kLayer}, {0.8f * c, 0.55f * height, 2 * kLayer},
       {0, height, 2 * kLayer}},
      {bark, bark, bark, bark, bark, bark, dark, dark, crown, crown, crown, light});
}

// A billboard tree that swells on every beat and settles before the next.
zel::BillboardNode* billboard_tree(const Vector3f& foot, float height, const ColorRGB& crown,
                                   float phase) {
  auto* node = new zel::BillboardNode();
  node->SetName("tree billboard");
  node->SetLocalTranslate(foot);
  zel::TriMesh* shape = tree(height, crown);
  zel::KeyframeController* pulse = cycle(shape, kBeat);
  pulse->SetPhase(phase);
  pulse->SetScale({0.0f, 0.08f, kBeat}, {1.0f, 1.18f, 1.0f});
  node->SetChild(0, shape);
  return node;
}

zel::Node* flying_camera() {
  zel::CameraNode* node = camera_node();
  // A low glide toward the plaza, looking a little down and then a little more: it slows to a
  // drift from 2.75 s (beat 45.5) and drifts on to the stretch's end, so the view never stops.
  zel::KeyframeController* flight = keyed(node, kSeconds, zel::Controller::CLAMP);
  flight->SetTranslation({0.0f, 1.5f, 2.75f, kSeconds},
                         {Vector3f(0.0f, 3.4f, 16.0f), Vector3f(0.4f, 2.8f, 9.5f),
                          Vector3f(0.1f, 2.2f, 5.2f), Vector3f(0.0f, 2.0f, 4.2f)});
  const Vector3f across(1.0f, 0.0f, 0.0f);
  flight->SetRotation({0.0f, kSeconds}, {turn(-12.0f, across), turn(-20.0f, across)});
  return node;
}

}  // namespace

zel::Node* make(const Media& m) {
  auto* root = new zel::Node();
  root->SetName("garden");
  root->SetChild(0, flying_camera());

  auto* world = new StateNode();
  world->SetName("fogged world");
  // Every surface here can hide another: the land's far ridges come later in its triangle
  // order than the slopes in front of them, the hill's ripples hide parts of the hill, and
  // the shadow pass draws the cube and then the plaza, whose far edge lies behind the cube.
  world->Attach(depth_test(true));
  auto* fog = new zel::FogState();
  fog->Enabled = 1;
  fog->Start = 12.0f;
  fog->End = 30.0f;
  fog->Color = kFogColour;
  fog->DensityFunction = zel::FogState::LINEAR;
  world->Attach(fog);
  root->SetChild(1, world);

  auto* ground = new StateNode();
  ground->SetName("textured ground");
  ground->Attach(picture_texture(picture_name(m.meadow, "meadow.png"), "land texture",
                                 zel::Texture::APPLY_REPLACE));
  zel::TerrainPage* page = land();
  ground->SetChild(0, page);
  world->SetChild(0, ground);

  // Trees in two rows beside the corridor (x, z of each foot), their pulses a little apart,
  // each standing on the land with its foot a little into it. The left row's tree nearest the
  // hill stands behind it, its crown over the hill's top.
  auto* trees = new zel::Node();
  trees->SetName("trees");
  const ColorRGB greens[3] = {{0.2f, 0.6f, 0.25f}, {0.35f, 0.65f, 0.15f}, {0.15f, 0.5f, 0.35f}};
  constexpr float feet[10][2] = {{-3.2f, 12.0f}, {3.8f, 9.4f},  {-4.4f, 6.8f}, {3.2f, 4.2f},
                                 {-3.8f, 1.6f},  {4.4f, -1.0f}, {-3.0f, -9.6f}, {3.8f, -6.2f},
                                 {-4.4f, -8.8f}, {3.2f, -11.4f}};
  constexpr float kSink = 0.1f;
  for (int k = 0; k < 10; ++k) {
    const float x = feet[k][0], z = feet[k][1];
    // The page's model y runs along world -z.
    const float ground = kLandBase + page->GetHeight(x, -z) - kSink;
    trees->SetChild(k, billboard_tree(Vector3f(x, ground, z), 2.2f + 0.3f * (k % 4),
                                      greens[k % 3], 0.03f * static_cast<float>(k % 3)));
  }
  world->SetChild(1, trees);

  auto* lit = new StateNode();
  lit->SetName("lit");
  auto* light = new zel::DirectionalLight();
  light->SetDirection(Vector3f(0.3f, -0.9f, -0.3f));
  light->SetDiffuse(ColorRGB(1.0f, 0.9f, 0.75f));
  light->SetSpecular(ColorRGB(1.0f, 1.0f, 1.0f));
  light->SetAmbient(ColorRGB(0.5f, 0.45f, 0.45f));
  auto* lights = new zel::LightState();
  lights->AttachLight(light);
  lit->Attach(lights);
  world->SetChild(2, lit);

  // The hill shows less detail the farther the camera is.
  auto* distance = new zel::DlodNode();
  distance->SetName("hill detail");
  distance->SetLocalTranslate(kHillCentre);
  distance->SetModelCenter(Vector3f(0.0f, 1.0f, 0.0f));
  distance->SetModelDistances({0.0f, 13.0f, 18.0f}, {13.0f, 18.0f, 1000.0f});
  auto* hill_group = new StateNode();
  hill_group->SetName("hill group");
  hill_group->Attach(material(ColorRGB(0.7f, 0.42f, 0.25f), kFinish));
  hill_group->SetChild(0, distance);
  distance->SetChild(0, hill(0.0f));
  distance->SetChild(1, hill(0.6f));
  distance->SetChild(2, hill(0.9f));
  lit->SetChild(0, hill_group);

  // The cube the switch shows turns briskly on every beat, then rests; the shadow node alone
  // draws it and the plaza.
  auto* lanterns = new zel::SwitchNode();
  lanterns->SetName("lanterns");
  lanterns->SetLocalTranslate(kCubeCentre);
  const ColorRGB lantern_colours[3] = {
      {0.85f, 0.2f, 0.25f}, {0.95f, 0.75f, 0.15f}, {0.25f, 0.45f, 0.9f}};
  for (int k = 0; k < 3; ++k) {
    auto* lantern = new StateNode();
    lantern->SetName("lantern");
    lantern->Attach(material(lantern_colours[k], kFinish));
    lantern->SetChild(0, box("cube", 0.5f, 0.5f, 0.5f));
    lanterns->SetChild(k, lantern);
  }
  lanterns->SetActiveChild(0);
  const Vector3f up(0.0f, 1.0f, 0.0f);
  std::vector<float> times;
  std::vector<Quaternion> turns;
  for (int k = 0; k < 4; ++k) {
    times.insert(times.end(), {kBeat * static_cast<float>(k), kBeat * static_cast<float>(k) + 0.2f});
    turns.insert(turns.end(), {turn(22.5f * static_cast<float>(k), up),
                               turn(22.5f * static_cast<float>(k + 1), up)});
  }
  cycle(lanterns, 2.0f)->SetRotation(times, turns);
  lit->SetChild(1, lanterns);

  auto* sand = new zel::Node();
  sand->SetName("plaza holder");
  zel::TriMesh* square = plaza();
  sand->SetChild(0, square);
  world->SetChild(3, sand);

  auto* shadow = new zel::PlanarShadow();
  shadow->SetName("cube shadow");
  shadow->SetPlane(square);
  shadow->SetCaster(lanterns);
  shadow->SetLight(light);
  shadow->Normal = up;
  shadow->PointOnPlane = Vector3f(0.0f, kPlazaHeight, 0.0f);
  shadow->StencilValue = 1;
  world->SetChild(4, shadow);
  return root;
}

void add_layers(ShowDocumentC& doc, const Media& m, FileHandleC* scene) {
  const int from = ticks(kFromBeat), to = ticks(kToBeat);
  doc.add_layer("Garden sky", simple(m.backgrounds[0], 400, 300, 3.3f, 2.5f), from, to);
  // Scene time counts from the stretch's start, so the flight and the beats line up.
  UlkPlayerEffect* view = scene_player(scene);
  set_float(param_at(view, 0, PlayerTransformGroup::PARAM_TIME_SHIFT),
            -static_cast<float>(kFromBeat) * kBeat);
  doc.add_layer("Garden", view, from, to);
}

}  // namespace garden_scene
