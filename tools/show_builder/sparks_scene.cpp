#include "tools/show_builder/sparks_scene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/animation/float_vant_controller.h"
#include "engine/animation/keyframe_controller.h"
#include "engine/animation/particle_controller.h"
#include "engine/animation/raw_key_list.h"
#include "engine/effects/effect_billboard.h"
#include "engine/effects/effect_billboard_with_trail.h"
#include "engine/effects/effect_model.h"
#include "engine/effects/effect_stream.h"
#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/effect_tcb_curve_morph.h"
#include "engine/effects/effect_tex_displacement.h"
#include "engine/effects/effect_tex_transformer.h"
#include "engine/foundation/quaternion.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/node.h"
#include "engine/scene/particles.h"
#include "engine/scene/point_light.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "plugins/image/simple_image_effect.h"
#include "plugins/scene/ulk_player_effect.h"
#include "runtime/param.h"
#include "runtime/param_group.h"
#include "tools/show_builder/scene_parts.h"
#include "tools/show_builder/show_document.h"
#include "tools/show_builder/show_layers.h"
#include "tools/show_builder/show_media.h"

namespace sparks_scene {

using namespace show_layers;

namespace {

using namespace scene_parts;
using zel::ColorRGB;
using zel::Quaternion;
using zel::Vector3f;

constexpr float kCameraDistance = 6.0f;
constexpr float kPi = 3.14159265f;
// Scene seconds between two bursts: two beats.
constexpr float kBurstPeriod = 1.0f;
// The core sits in front of the burst's centre, on the line of sight.
constexpr float kCoreDepth = 0.5f;
constexpr float kCoreRadius = 0.5f;
// The materials here give colour only: no highlight, and the default shininess.
constexpr Finish kFinish{0.3f, 0.0f, 1.0f};

using StateMesh = WithStates<zel::TriMesh>;
using StateParticles = WithStates<zel::Particles>;

// A jump to `peak` on every burst, falling back to the rest size within half a beat.
void burst(zel::Spatial* spatial, float peak) {
  cycle(spatial, kBurstPeriod)->SetScale({0.0f, 0.25f, kBurstPeriod}, {peak, 1.0f, 1.0f});
}

// A full turn about the axis every period, in four keyed quarters; a negative sign turns the
// other way.
void spin(zel::Spatial* spatial, float period, const Vector3f& axis, float sign = 1.0f) {
  const float q = period / 4.0f;
  cycle(spatial, period)->SetRotation({0.0f, q, 2 * q, 3 * q, period},
                                      {turn(0, axis), turn(sign * 90, axis), turn(sign * 180, axis),
                                       turn(sign * 270, axis), turn(sign * 359.9f, axis)});
}

// A track controller on one float the effect keys, exposed to the document under the
// controller's name; its own two keys only seed the parameter the bind pass makes.
zel::FloatVantController* track(zel::EffectState* effect, int32_t key, const char* name,
                                float first, float second) {
  auto keys = std::make_unique<zel::RawKeyList>();
  keys->Add().Values = {first, 0.0f, 0.0f, 0.0f};
  zel::RawKey& later = keys->Add();
  later.Time = kBurstPeriod;
  later.Values = {second, 0.0f, 0.0f, 0.0f};
  auto* controller = new zel::FloatVantController();
  controller->SetName(name);
  controller->SetHostLinked(true);
  controller->SetExposed(true);
  controller->SetParamId(key);
  controller->SetRawKeys(std::move(keys));
  controller->ComputeTimeRange();
  controller->SetObject(effect);
  return controller;
}

// A mesh of points only: the effects on it draw from its positions and origin.
StateMesh* point_mesh(const std::vector<Vector3f>& points, const char* name) {
  const auto count = static_cast<int32_t>(points.size());
  auto* vertices = new zel::SmartVector3fDataContainer(count);
  for (int32_t k = 0; k < count; ++k) vertices->Set(k, points[static_cast<size_t>(k)]);
  auto* mesh = new StateMesh(count, vertices, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  mesh->SetName(name);
  return mesh;
}

std::vector<Vector3f> circle(int count, float radius) {
  std::vector<Vector3f> points;
  for (int k = 0; k < count; ++k) {
    const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(count);
    points.emplace_back(radius * std::cos(a), radius * std::sin(a), 0.0f);
  }
  return points;
}

// A disc facing the camera in one unlit colour, drawn by its model effect.
zel::TriMesh* core() {
  constexpr int32_t kRim = 24;
  auto* vertices = new zel::SmartVector3fDataContainer(kRim + 1);
  auto* colors = new zel::SmartColorRGBDataContainer(kRim + 1);
  vertices->Set(0, Vector3f(0.0f, 0.0f, 0.0f));
  const std::vector<Vector3f> rim = circle(kRim, kCoreRadius);
  for (int32_t k = 0; k < kRim; ++k) vertices->Set(k + 1, rim[static_cast<size_t>(k)]);
  for (int32_t k = 0; k <= kRim; ++k) colors->Set(k, ColorRGB(kCoreRed, kCoreGreen, kCoreBlue));
  auto* indices = new zel::SmartIntDataContainer(3 * kRim);
  for (int32_t k = 0; k < kRim; ++k) {
    indices->Set(3 * k, 0);
    indices->Set(3 * k + 1, k + 1);
    indices->Set(3 * k + 2, (k + 1) % kRim + 1);
  }
  auto* mesh = new zel::TriMesh(kRim + 1, vertices, nullptr, colors, nullptr, kRim, indices,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  mesh->SetName("core");
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

// Orange flares streaming up out of the core, bursting with it.
zel::TriMesh* stream() {
  StateMesh* holder = point_mesh({{0.0f, 0.0f, 0.0f}}, "stream");
  auto* flares = new zel::EffectStream();
  flares->SetSeed(7);
  flares->ThreadCount = 6;
  flares->FlareCount = 30;
  flares->Radius = 0.5f;
  flares->SpreadScale = 0.6f;
  flares->Length = 3.2f;
  flares->Speed = 1.5f;
  flares->SizeX = flares->SizeY = 0.12f;
  flares->Colour = ColorRGB(1.0f, 0.5f, 0.15f);
  holder->AttachEffectState(flares);
  // The stream runs along its holder's z axis: turned to run upwards.
  holder->SetLocalRotate(turn(-90, Vector3f(1.0f, 0.0f, 0.0f)));
  burst(holder, 1.4f);
  return holder;
}

// A blue comet circling the core once every four beats, a trail of lines behind it.
zel::TriMesh* comet(float phase, const char* name) {
  StateMesh* holder = point_mesh({{0.0f, 0.0f, 0.0f}}, name);
  auto* trail = new zel::EffectBillboardWithTrail();
  trail->SizeX = trail->SizeY = 0.22f;
  trail->Colour = ColorRGB(0.3f, 0.8f, 1.0f);
  trail->LineWidth = 3.0f;
  trail->TrailCount = 24;
  trail->TrailLength = 0.6f;
  trail->OffsetType = 1;  // a circle in the x-y plane
  trail->PhaseShift = phase;
  trail->PhaseSpeed = kPi;
  trail->Amplitude = 1.6f;
  holder->Attach(material(ColorRGB(0.6f, 0.9f, 1.0f), kFinish));
  holder->AttachEffectState(trail);
  return holder;
}

// A ring of sprite particles about the core, spun by their controller, bursting outwards.
zel::Node* particle_ring(const char* sprite) {
  constexpr int32_t kCount = 48;
  auto* ring = new StateParticles();
  ring->SetName("ring particles");
  const std::vector<Vector3f> points = circle(kCount, 2.2f);
  auto* positions = new zel::SmartVector3fDataContainer();
  positions->Elements() = points;
  auto* colors = new zel::SmartColorRGBDataContainer(kCount);
  for (int32_t k = 0; k < kCount; ++k) {
    colors->Set(k, k % 2 == 0 ? ColorRGB(1.0f, 0.75f, 0.3f) : ColorRGB(1.0f, 0.3f, 0.7f));
  }
  ring->SetVertexQuantity(kCount);
  ring->SetVertexContainer(positions);
  ring->SetColorContainer(colors);
  ring->GetSizes().assign(kCount, 0.14f);
  ring->SetSizeAdjust(1.0f);
  ring->SetActiveQuantity(kCount);
  ring->SetUseTexture(0, true);
  ring->Attach(picture_texture(sprite, sprite, zel::Texture::APPLY_MODULATE));
  // A clamped tiny time range gives the same turn at every update.
  auto* controller = new zel::ParticleController();
  controller->SetObject(ring);
  controller->SetMinTime(0.0f);
  controller->SetMaxTime(0.02f);
  controller->SetSystemAngularAxis(Vector3f(0.0f, 0.0f, 1.0f));
  controller->SetSystemAngularSpeed(0.6f);
  ring->SetControllers(controller);

  auto* group = new zel::Node();
  group->SetName("ring");
  group->SetLocalRotate(turn(-25, Vector3f(1.0f, 0.0f, 0.0f)));
  group->SetChild(0, ring);
  auto* pulse = new zel::Node();
  pulse->SetName("ring pulse");
  pulse->SetChild(0, group);
  burst(pulse, 1.35f);
  return pulse;
}

// Eight sprite billboards on a wider circle, turning the other way.
zel::TriMesh* sprite_circle(const char* sprite) {
  StateMesh* holder = point_mesh(circle(8, 2.7f), "sprites");
  holder->Attach(picture_texture(sprite, sprite, zel::Texture::APPLY_MODULATE));
  auto* quads = new zel::EffectBillboard();
  quads->SizeX = quads->SizeY = 0.4f;
  holder->AttachEffectState(quads);
  spin(holder, 8.0f, Vector3f(0.0f, 0.0f, 1.0f), -1.0f);
  return holder;
}

// Blue curves through a box about the core, turning a quarter every two beats.
zel::TriMesh* curve_field() {
  StateMesh* holder = point_mesh({{0.0f, 0.0f, 0.0f}}, "curves");
  holder->Attach(material(ColorRGB(0.25f, 0.45f, 1.0f), kFinish));
  auto* curves = new zel::EffectTCBCurveField();
  curves->Parameters.CurveCount = 10;
  curves->Parameters.BoxSizeX = 3.5f;
  curves->Parameters.BoxSizeY = 2.5f;
  curves->Parameters.BoxSizeZ = 1.5f;
  curves->Parameters.Seed = 11;
  curves->Parameters.SampleCount = 60;
  curves->Parameters.LineWidth = 1.5f;
  holder->AttachEffectState(curves);
  const Vector3f up(0.0f, 1.0f, 0.0f);
  // Each quarter comes quickly on its beat and then holds.
  cycle(holder, 4.0f)->SetRotation(
      {0.0f, 0.2f, 1.0f, 1.2f, 2.0f, 2.2f, 3.0f, 3.2f, 4.0f},
      {turn(0, up), turn(90, up), turn(90, up), turn(180, up), turn(180, up), turn(270, up),
       turn(270, up), turn(359.9f, up), turn(359.9f, up)});
  return holder;
}

// One white line blended between two of its curves, rolling about the line of sight.
zel::TriMesh* curve_morph() {
  StateMesh* holder = point_mesh({{0.0f, 0.0f, 0.0f}}, "morph");
  holder->Attach(material(ColorRGB(0.9f, 0.9f, 1.0f), kFinish));
  auto* line = new zel::EffectTCBCurveMorph();
  line->Parameters.CurveCount = 4;
  line->Parameters.BoxSizeX = 3.5f;
  line->Parameters.BoxSizeY = 3.0f;
  line->Parameters.BoxSizeZ = 0.5f;
  line->Parameters.Seed = 5;
  line->Parameters.SampleCount = 80;
  line->Parameters.LineWidth = 2.0f;
  line->SetName(kMorphGroup);
  line->MorphPosition = 0.0f;
  line->SetControllers(track(line, kMorphPositionKey, kMorphParameter, 0.0f, 1.0f));
  holder->AttachEffectState(line);
  spin(holder, 8.0f, Vector3f(0.0f, 0.0f, 1.0f));
  return holder;
}

// A halo of rings far behind the core, turning, its picture drawn by the texture transformer;
// the picture fades out before the square's border, so the turning square shows no edge.
zel::TriMesh* halo(const char* rings) {
  StateMesh* square = textured_square<StateMesh>(2.6f, "halo");
  square->Attach(picture_texture(rings, rings, zel::Texture::APPLY_REPLACE));
  square->AttachEffectState(new zel::EffectTexTransformer());
  square->SetLocalTranslate(Vector3f(0.0f, 0.0f, -3.0f));
  spin(square, 6.0f, Vector3f(0.0f, 0.0f, 1.0f));
  return square;
}

// A green square in the upper right, opaque and in front of the glow, as wide and high as
// the document's keys say.
zel::Node* beacon(const char* picture) {
  auto* plain = new StateNode();
  plain->SetName("beacon group");
  StateMesh* holder = point_mesh({{kBeaconX, kBeaconY, kBeaconZ}}, "beacon");
  holder->Attach(picture_texture(picture, picture, zel::Texture::APPLY_REPLACE));
  auto* quad = new zel::EffectBillboard();
  quad->SetName(kBeaconGroup);
  quad->SizeX = quad->SizeY = kBeaconSmall;
  zel::FloatVantController* width =
      track(quad, kBillboardSizeXKey, kBeaconWidth, kBeaconSmall, kBeaconLarge);
  width->SetNext(track(quad, kBillboardSizeYKey, kBeaconHeight, kBeaconSmall, kBeaconLarge));
  quad->SetControllers(width);
  holder->AttachEffectState(quad);
  plain->SetChild(0, holder);
  return plain;
}

// A floor of boxes raised from a picture below the core, as high as its alpha and in its
// colours, lit by a warm point light.
zel::Node* lit_floor(const char* picture) {
  auto* lit = new StateNode();
  lit->SetName("lit floor");
  auto* light = new zel::PointLight();
  light->SetLocation(Vector3f(0.0f, -0.5f, 1.5f));
  light->SetDiffuse(ColorRGB(1.0f, 0.8f, 0.55f));
  light->SetAmbient(ColorRGB(0.25f, 0.25f, 0.3f));
  light->SetAttenuation(1.0f, 0.15f, 0.0f);
  auto* lights = new zel::LightState();
  lights->AttachLight(light);
  lit->Attach(lights);

  StateMesh* floor = textured_square<StateMesh>(1.0f, "floor");
  floor->Attach(picture_texture(picture, picture, zel::Texture::APPLY_MODULATE));
  auto* boxes = new zel::EffectTexDisplacement();
  boxes->FieldSizeX = 7.0f;
  boxes->FieldSizeY = 2.4f;
  boxes->CellsX = 28;
  boxes->CellsY = 10;
  boxes->HeightScale = 0.35f;
  floor->AttachEffectState(boxes);
  floor->SetLocalTranslate(Vector3f(0.0f, -2.6f, 0.0f));
  floor->SetLocalRotate(turn(-70, Vector3f(1.0f, 0.0f, 0.0f)));
  lit->SetChild(0, floor);
  return lit;
}

}  // namespace

zel::Node* make(const Media& m) {
  auto* root = new StateNode();
  root->SetName("sparks");
  // The floor's boxes hide each other and the glow behind the floor.
  root->Attach(depth_test(true));
  root->SetChild(0, camera_at(kCameraDistance));

  const char* sprite = m.sprites.empty() ? "sprite.png" : picture_name(m.sprites[0], "sprite.png");
  const char* rings = picture_name(m.halo, "halo.png");
  const char* green = picture_name(m.calm_green, "calm_green.png");
  const char* relief = picture_name(m.relief, "relief.png");

  root->SetChild(1, lit_floor(relief));

  // Everything that glows adds its light to what lies behind it, and hides nothing: light
  // added in any order sums the same.
  auto* glow = new StateNode();
  glow->SetName("glow");
  glow->Attach(depth_test(false));
  auto* additive = new zel::BlendingState();
  additive->Enabled = 1;
  additive->SourceFactor = zel::BlendingState::ONE;
  additive->DestinationFactor = zel::BlendingState::ONE;
  glow->Attach(additive);
  int slot = 0;
  glow->SetChild(slot++, halo(rings));
  glow->SetChild(slot++, curve_field());
  glow->SetChild(slot++, curve_morph());
  glow->SetChild(slot++, sprite_circle(sprite));
  glow->SetChild(slot++, particle_ring(sprite));
  glow->SetChild(slot++, stream());
  glow->SetChild(slot++, comet(0.0f, "comet"));
  glow->SetChild(slot++, comet(kPi, "other comet"));
  root->SetChild(2, glow);
  root->SetChild(3, beacon(green));

  // Drawn last and opaque: the glow writes no depth, so nothing covers the core.
  zel::TriMesh* disc = core();
  disc->SetLocalTranslate(Vector3f(0.0f, 0.0f, kCoreDepth));
  burst(disc, 1.3f);
  root->SetChild(4, disc);
  return root;
}

void add_layers(ShowDocumentC& doc, const Media& m, FileHandleC* scene) {
  const int from = ticks(kFromBeat), to = ticks(kToBeat);
  doc.add_layer("Sparks backdrop", simple(m.deep, 400, 300, 60, 45), from, to);
  UlkPlayerEffect* view = scene_player(scene);
  ParamC* blend = exposed_param(view, kMorphGroup, kMorphParameter);
  ParamC* width = exposed_param(view, kBeaconGroup, kBeaconWidth);
  ParamC* height = exposed_param(view, kBeaconGroup, kBeaconHeight);
  // The line moves to its next shape quickly on every beat, then holds; the beacon is large
  // from every burst for most of a beat and small in between. One key at a time, as the beats
  // are counted.
  for (int beat = static_cast<int>(kFromBeat); beat <= static_cast<int>(kToBeat); ++beat) {
    const float shape = static_cast<float>(beat) * kMorphStep;
    animate(blend, {{beat + 0.0, {shape, 0, 0, 0}, KEY_LINEAR}});
    animate(blend, {{beat + kMorphShare, {shape + kMorphStep, 0, 0, 0}, KEY_HOLD}});
    if (beat % 2 != 0) continue;
    for (ParamC* side : {width, height}) {
      animate(side, {{beat + 0.0, {kBeaconLarge, 0, 0, 0}, KEY_HOLD}});
      animate(side, {{beat + kBeaconShare, {kBeaconSmall, 0, 0, 0}, KEY_HOLD}});
    }
  }
  doc.add_layer("Sparks", view, from, to);
}

}  // namespace sparks_scene
