#include "tools/show_builder/machine_scene.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/animation/keyframe_controller.h"
#include "engine/effects/effect_metaballs.h"
#include "engine/effects/effect_model.h"
#include "engine/effects/effect_spikes.h"
#include "engine/foundation/quaternion.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/bezier_mesh.h"
#include "engine/surfaces/bezier_rectangle3.h"
#include "tools/show_builder/scene_parts.h"

namespace machine_scene {

namespace {

using namespace scene_parts;
using zel::ColorRGB;
using zel::Quaternion;
using zel::Vector3f;

constexpr float kCameraDistance = 6.0f;
constexpr scene_parts::Finish kFinish{0.3f, 0.6f, 0.2f};
// A broad, soft highlight that slides over the sail's bulge as it sways.
constexpr scene_parts::Finish kSailFinish{0.35f, 0.3f, 0.15f};
// Where the picture panel turns: below the cube's orbit, between the sail and the blob, its
// corners clear of the sail at the sail's widest sway.
constexpr float kPanelCentre[2] = {-0.2f, -1.6f};
constexpr float kPanelHalf = 0.7f;

// Short three-bladed spikes along the cube's averaged corner normals, in its own material.
zel::EffectSpikes* corner_spikes() {
  auto* spikes = new zel::EffectSpikes();
  spikes->A.SizeX = spikes->A.SizeY = 0.35f;
  spikes->B.SizeX = 1.0f;
  spikes->B.SizeY = 0.2f;
  spikes->C.SizeX = 0.2f;
  spikes->C.SizeY = 1.0f;
  spikes->SmoothNormals = 1;
  return spikes;
}

// A cube of the half side, drawn by its model effect and spiked at its corners.
zel::TriMesh* cube(float h) {
  zel::TriMesh* mesh = box("cube", h, h, h);
  mesh->AttachEffectState(corner_spikes());
  return mesh;
}

// The picture panel, drawn by its model effect.
zel::TriMesh* panel(float h) {
  zel::TriMesh* mesh = textured_square(h, "panel");
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

// A bulging 4 x 4 control net over the half sizes, tessellated finely with a normal at every
// vertex, so that the light shades the bulge and the shading moves as the sail turns.
zel::BezierMesh* sail(float half_width, float half_height) {
  auto* positions = new zel::SmartVector3fDataContainer();
  std::vector<int32_t> order;
  for (int32_t k = 0; k < 16; ++k) {
    const int column = k % 4, row = k / 4;
    const bool inner = column > 0 && column < 3 && row > 0 && row < 3;
    positions->Elements().emplace_back(half_width * (column / 1.5f - 1.0f),
                                       half_height * (row / 1.5f - 1.0f), inner ? 0.9f : 0.0f);
    order.push_back(k);
  }
  std::vector<zel::Pointer<zel::BezierPatch>> patches{new zel::BezierRectangle3(order)};
  auto* mesh = new zel::BezierMesh(16, positions, true, nullptr, nullptr, std::move(patches));
  mesh->SetName("sail");
  mesh->SetLevel(4);
  if (zel::TriMesh* inner = mesh->GetMesh()) inner->AttachEffectState(new zel::EffectModel());
  return mesh;
}

// The metaballs draw around the holder's origin; its one triangle only gives it a bound.
zel::TriMesh* blob() {
  auto* vertices = new zel::SmartVector3fDataContainer(3);
  vertices->Set(0, Vector3f(-1.8f, -1.8f, 0.0f));
  vertices->Set(1, Vector3f(1.8f, -1.8f, 0.0f));
  vertices->Set(2, Vector3f(0.0f, 1.8f, 1.8f));
  auto* indices = new zel::SmartIntDataContainer(3);
  for (int32_t k = 0; k < 3; ++k) indices->Set(k, k);
  auto* mesh = new zel::TriMesh(3, vertices, nullptr, nullptr, nullptr, 1, indices, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  mesh->SetName("blob");
  auto* balls = new zel::EffectMetaballs();
  for (int a = 0; a < 3; ++a) {
    balls->GridSize[a] = 3.6f;
    balls->Resolution[a] = 28;
  }
  const float centres[4][3] = {{-0.8f, 0, 0}, {0.8f, 0.2f, 0}, {0, 0.8f, 0.3f}, {0, -0.7f, -0.3f}};
  for (int b = 0; b < 4; ++b) {
    balls->Balls[b].Active = 1;
    balls->Balls[b].Radius = 0.5f;
    for (int a = 0; a < 3; ++a) balls->Balls[b].Centre[a] = centres[b][a];
  }
  mesh->AttachEffectState(balls);
  return mesh;
}

}  // namespace

zel::Node* make(const char* panel_picture) {
  auto* root = new StateNode();
  root->SetName("machine");
  // The spikes on the cube's far corners and the blob's far lobes lie behind faces drawn
  // before them.
  root->Attach(depth_test(true));

  root->SetChild(0, camera_at(kCameraDistance));

  // The picture panel turns slowly about the line of sight in the lower middle, unlit.
  auto* panel_group = new StateNode();
  panel_group->SetName("panel group");
  // The picture replaces the surface colour, so the panel shows its pixels as they are.
  panel_group->Attach(
      picture_texture(panel_picture, "panel texture", zel::Texture::APPLY_REPLACE));
  panel_group->SetLocalTranslate(Vector3f(kPanelCentre[0], kPanelCentre[1], 0.0f));
  zel::TriMesh* square = panel(kPanelHalf);
  const Vector3f sight(0.0f, 0.0f, 1.0f);
  cycle(square, 12.0f)->SetRotation({0.0f, 4.0f, 8.0f, 12.0f}, {turn(0, sight), turn(120, sight),
                                                                 turn(240, sight), turn(359, sight)});
  panel_group->SetChild(0, square);
  root->SetChild(1, panel_group);

  auto* lit = new StateNode();
  lit->SetName("lit");
  auto* light = new zel::DirectionalLight();
  light->SetDirection(Vector3f(0.3f, -0.4f, -0.87f));
  light->SetDiffuse(ColorRGB(1.0f, 1.0f, 1.0f));
  light->SetSpecular(ColorRGB(1.0f, 1.0f, 1.0f));
  light->SetAmbient(ColorRGB(0.4f, 0.4f, 0.4f));
  auto* lights = new zel::LightState();
  lights->AttachLight(light);
  lit->Attach(lights);
  root->SetChild(2, lit);
  const Vector3f up(0.0f, 1.0f, 0.0f);

  // The cube tumbles on a small orbit in the upper right.
  auto* cube_group = new StateNode();
  cube_group->SetName("cube group");
  cube_group->Attach(material(ColorRGB(0.9f, 0.15f, 0.3f), kFinish));
  zel::TriMesh* box = cube(1.1f);
  const Vector3f tilt(0.6f, 0.8f, 0.0f);
  cycle(box, 6.0f)->SetRotation({0.0f, 2.0f, 4.0f, 6.0f},
                                {turn(0, tilt), turn(120, tilt), turn(240, tilt), turn(359, tilt)});
  cube_group->SetChild(0, box);
  std::vector<Vector3f> orbit;
  std::vector<float> times;
  for (int k = 0; k <= 8; ++k) {
    const float a = static_cast<float>(k) * 3.14159265f / 4.0f;
    orbit.emplace_back(2.5f + 1.5f * std::cos(a), 2.0f + 0.8f * std::sin(a), std::sin(2 * a));
    times.push_back(static_cast<float>(k));
  }
  cycle(cube_group, 8.0f)->SetTranslation(times, orbit);
  lit->SetChild(0, cube_group);

  // The blob turns and breathes in the lower right.
  auto* blob_group = new StateNode();
  blob_group->SetName("blob group");
  blob_group->Attach(material(ColorRGB(0.2f, 0.8f, 0.7f), kFinish));
  blob_group->SetLocalTranslate(Vector3f(3.2f, -2.2f, 0.0f));
  zel::TriMesh* balls = blob();
  zel::KeyframeController* spin = cycle(balls, 4.0f);
  spin->SetRotation({0.0f, 2.0f, 4.0f}, {turn(0, up), turn(180, up), turn(359, up)});
  spin->SetScale({0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, {1.0f, 1.25f, 1.0f, 1.25f, 1.0f});
  blob_group->SetChild(0, balls);
  lit->SetChild(1, blob_group);

  // The sail sways about its upright axis, never far enough to uncover its middle; the light
  // brightens and darkens its bulge as it turns.
  auto* sail_group = new StateNode();
  sail_group->SetName("sail group");
  sail_group->Attach(material(ColorRGB(kSailRed, kSailGreen, kSailBlue), kSailFinish));
  zel::BezierMesh* flag = sail(2.0f, 1.8f);
  flag->SetLocalTranslate(Vector3f(-3.3f, -1.6f, 0.0f));
  const float sway = kSailSwayDegrees;
  cycle(flag, kSailSwaySeconds)
      ->SetRotation({0.0f, kSailSwaySeconds / 2, kSailSwaySeconds},
                    {turn(-sway, up), turn(sway, up), turn(-sway, up)});
  sail_group->SetChild(0, flag);
  lit->SetChild(2, sail_group);
  return root;
}

}  // namespace machine_scene
