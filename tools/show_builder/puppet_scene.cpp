#include "tools/show_builder/puppet_scene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/animation/color_rgb_vant_controller.h"
#include "engine/animation/compound_vant_controller.h"
#include "engine/animation/euler_vant_controller.h"
#include "engine/animation/float_vant_controller.h"
#include "engine/animation/ik_controller.h"
#include "engine/animation/ik_goal.h"
#include "engine/animation/ik_joint.h"
#include "engine/animation/keyframe_controller.h"
#include "engine/animation/morph_raw_key_list.h"
#include "engine/animation/morph_vant_controller.h"
#include "engine/animation/raw_key_list.h"
#include "engine/animation/skin_controller.h"
#include "engine/effects/effect_model.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/light_state.h"
#include "engine/scene/light_target_node.h"
#include "engine/scene/material_state.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/spot_light.h"
#include "engine/scene/tri_mesh.h"
#include "plugins/image/simple_image_effect.h"
#include "plugins/scene/ulk_player_effect.h"
#include "runtime/param.h"
#include "runtime/param_group.h"
#include "tools/show_builder/scene_parts.h"
#include "tools/show_builder/show_document.h"
#include "tools/show_builder/show_layers.h"
#include "tools/show_builder/show_media.h"

namespace puppet_scene {

using namespace show_layers;

namespace {

using namespace scene_parts;
using zel::ColorRGB;
using zel::Quaternion;
using zel::Vector3f;

constexpr float kPi = 3.14159265f;
constexpr float kCameraDistance = 6.0f;
constexpr Finish kFinish{0.35f, 0.5f, 0.25f};
// One bar of the tune in seconds of scene time (scene time runs with the show's clock).
constexpr float kBar = 2.0f;
// The names the bind pass gives the lantern's exposed group and parameter.
constexpr char kLanternName[] = "lantern";
constexpr char kGlowName[] = "glow";
// The lantern hangs this far below its hook.
constexpr float kCordLength = 1.8f;

// The body: rings of the tube from the hips up, their heights and radii (a waist, a chest).
constexpr int kRingSides = 10;
constexpr float kRingHeights[] = {-2.2f, -1.6f, -1.0f, -0.4f, 0.2f, 0.8f, 1.3f};
constexpr float kRingRadii[] = {0.55f, 0.6f, 0.45f, 0.5f, 0.7f, 0.65f, 0.3f};
constexpr int kRings = sizeof kRingHeights / sizeof kRingHeights[0];
// Heights of the hip, chest and neck bones in the figure's space.
constexpr float kBoneHeights[3] = {-2.2f, -0.7f, 0.8f};
// The head's half sizes at rest.
constexpr float kHeadHalf[3] = {0.42f, 0.48f, 0.42f};
// The head stands this far above the neck bone: its bottom a little below the body's top ring,
// so that no backdrop shows between them however the head is squashed.
constexpr float kHeadSeat = kRingHeights[kRings - 1] - kBoneHeights[2] - 0.05f;

// A swing about the line of sight, out and back once a period, starting at `from` degrees.
void swing(zel::Spatial* spatial, float period, float from) {
  const Vector3f sight(0.0f, 0.0f, 1.0f);
  cycle(spatial, period)
      ->SetRotation({0.0f, period / 2, period}, {turn(from, sight), turn(-from, sight),
                                                 turn(from, sight)});
}

Vector3f ring_point(int ring, int side) {
  const float a = -2.0f * kPi * static_cast<float>(side) / kRingSides;
  return Vector3f(kRingRadii[ring] * std::cos(a), kRingHeights[ring],
                  kRingRadii[ring] * std::sin(a));
}

// The body tube, closed at both ends and wound counter-clockwise outside; its vertices are
// the skin's to move. All its triangles share one smoothing group, so the mesh works out its
// normals after loading and again each time the skin has moved it: a mesh without groups
// keeps the normals it was given, and zero normals would leave the body only ambient light.
zel::TriMesh* body() {
  const int32_t ring_vertices = kRings * kRingSides;
  const int32_t vertex_count = ring_vertices + 2;
  const int32_t triangles = (kRings - 1) * kRingSides * 2 + 2 * kRingSides;
  auto* vertices = new zel::SmartVector3fDataContainer(vertex_count);
  auto* normals = new zel::SmartVector3fDataContainer(vertex_count);
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kRingSides; ++s) vertices->Set(r * kRingSides + s, ring_point(r, s));
  }
  const int32_t bottom = ring_vertices, top = ring_vertices + 1;
  vertices->Set(bottom, Vector3f(0.0f, kRingHeights[0], 0.0f));
  vertices->Set(top, Vector3f(0.0f, kRingHeights[kRings - 1], 0.0f));
  auto* indices = new zel::SmartIntDataContainer(triangles * 3);
  int32_t i = 0;
  auto triangle = [&](int32_t a, int32_t b, int32_t c) {
    indices->Set(i++, a);
    indices->Set(i++, b);
    indices->Set(i++, c);
  };
  for (int r = 0; r + 1 < kRings; ++r) {
    for (int s = 0; s < kRingSides; ++s) {
      const int32_t a = r * kRingSides + s, b = r * kRingSides + (s + 1) % kRingSides;
      triangle(a, b, b + kRingSides);
      triangle(a, b + kRingSides, a + kRingSides);
    }
  }
  const int32_t last = (kRings - 1) * kRingSides;
  for (int s = 0; s < kRingSides; ++s) {
    const int32_t next = (s + 1) % kRingSides;
    triangle(bottom, next, s);
    triangle(top, last + s, last + next);
  }
  auto* groups = new zel::SmartIntDataContainer(triangles);
  for (int32_t t = 0; t < triangles; ++t) groups->Set(t, 1);
  auto* mesh = new zel::TriMesh(vertex_count, vertices, normals, nullptr, nullptr, triangles,
                                indices, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                groups);
  mesh->SetName("body");
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

// Each body vertex hangs from the two bones it lies between, by height; the offsets are the
// rest positions in the bones' spaces (the bones are not turned at rest).
void skin_body(zel::TriMesh* mesh, zel::Spatial* const bones[3]) {
  std::vector<zel::SkinInfluence> influences[3];
  auto hang = [&](int32_t vertex, const Vector3f& p) {
    int lower = 0;
    while (lower < 1 && p.Y > kBoneHeights[lower + 1]) ++lower;
    const float span = kBoneHeights[lower + 1] - kBoneHeights[lower];
    float upper_weight = (p.Y - kBoneHeights[lower]) / span;
    upper_weight = upper_weight < 0.0f ? 0.0f : upper_weight > 1.0f ? 1.0f : upper_weight;
    const float weights[2] = {1.0f - upper_weight, upper_weight};
    for (int k = 0; k < 2; ++k) {
      const int b = lower + k;
      if (weights[k] <= 0.0f) continue;
      influences[b].push_back({vertex, weights[k],
                               Vector3f(p.X, p.Y - kBoneHeights[b], p.Z)});
    }
  };
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kRingSides; ++s) hang(r * kRingSides + s, ring_point(r, s));
  }
  hang(kRings * kRingSides, Vector3f(0.0f, kRingHeights[0], 0.0f));
  hang(kRings * kRingSides + 1, Vector3f(0.0f, kRingHeights[kRings - 1], 0.0f));
  auto* skin = new zel::SkinController();
  skin->SetName("body skin");
  skin->SetObject(mesh);
  for (int b = 0; b < 3; ++b) skin->AddBone(bones[b], std::move(influences[b]));
  mesh->SetControllers(skin);
}

// The arm from the shoulder: upper arm, elbow, forearm and hand, posed each frame so the hand
// reaches for the target. The world update has placed the arm's ancestors and the target by
// the time the shoulder's controllers run, so the chain starts at the shoulder.
zel::Node* arm(zel::Spatial* target) {
  auto* shoulder = new zel::Node();
  shoulder->SetName("shoulder");
  auto* elbow = new zel::Node();
  elbow->SetName("elbow");
  elbow->SetLocalTranslate(Vector3f(1.2f, 0.0f, 0.0f));
  auto* hand = new zel::Node();
  hand->SetName("hand");
  hand->SetLocalTranslate(Vector3f(1.1f, 0.0f, 0.0f));
  zel::TriMesh* upper = box("upper arm", 0.6f, 0.16f, 0.16f);
  upper->SetLocalTranslate(Vector3f(0.6f, 0.0f, 0.0f));
  zel::TriMesh* fore = box("forearm", 0.55f, 0.13f, 0.13f);
  fore->SetLocalTranslate(Vector3f(0.55f, 0.0f, 0.0f));
  shoulder->SetChild(0, upper);
  shoulder->SetChild(1, elbow);
  elbow->SetChild(0, fore);
  elbow->SetChild(1, hand);
  hand->SetChild(0, box("palm", 0.2f, 0.2f, 0.1f));

  std::vector<zel::Pointer<zel::IKJoint>> joints;
  auto* shoulder_joint = new zel::IKJoint(shoulder);
  auto* elbow_joint = new zel::IKJoint(elbow);
  for (zel::IKJoint* joint : {shoulder_joint, elbow_joint}) {
    joint->SetAllowRotation(2, true);
    joint->SetRotationDamping(2, 0.5f);
    joints.push_back(joint);
  }
  shoulder_joint->SetAllowRotation(1, true);
  shoulder_joint->SetRotationLimits(1, -0.6f, 0.6f);
  elbow_joint->SetRotationLimits(2, -2.6f, 2.6f);
  joints.push_back(new zel::IKJoint(hand));
  auto* ik = new zel::IKController(joints, {new zel::IKGoal(target, hand, 1.0f)}, 6,
                                   zel::IKController::END_TO_ROOT);
  ik->SetName("reach");
  ik->SetObject(shoulder);
  shoulder->SetControllers(ik);
  return shoulder;
}

// The corners of the head at the given half sizes, standing on its origin: squashed, it keeps
// its bottom where it sits on the neck.
zel::SmartVector3fDataContainer* head_corners(float hx, float hy, float hz) {
  zel::SmartVector3fDataContainer* corners = box_corners(hx, hy, hz);
  for (int32_t v = 0; v < corners->GetElementCount(); ++v) corners->At(v)->Y += hy;
  return corners;
}

// The head squashes wide and short on each beat and springs back tall by the half beat: a
// morph between its own shape and a squashed one, weighted by keys that repeat each beat.
void nod(zel::TriMesh* head) {
  auto* morph = new zel::MorphVantController();
  morph->SetName("head nod");
  morph->SetHostLinked(true);
  morph->SetType(zel::VantController::TCB);
  *morph->GetTargets() = {
      head_corners(kHeadHalf[0], kHeadHalf[1], kHeadHalf[2]),
      head_corners(kHeadHalf[0] * 1.3f, kHeadHalf[1] * 0.7f, kHeadHalf[2] * 1.3f)};
  auto keys = std::make_unique<zel::MorphRawKeyList>();
  const float beat = kBar / 4;
  const float shapes[3][2] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  for (int k = 0; k < 3; ++k) {
    zel::MorphRawKey& key = keys->Add();
    key.Time = beat * static_cast<float>(k) / 2;
    key.Values = {shapes[k][0], shapes[k][1]};
  }
  morph->SetRawKeys(std::move(keys));
  morph->ComputeTimeRange();
  for (int16_t side : {0, 1}) morph->SetOutOfRangeType(side, 2);  // repeats
  morph->SetObject(head);
  head->SetControllers(morph);
}

// The lantern's glow follows the document: a track controller on its emitted colour, whose
// own keys (one off-beat, one beat) only seed the parameter the bind pass exposes.
zel::MaterialState* lantern_glow() {
  auto* glow = new zel::MaterialState();
  glow->SetName(kLanternName);
  glow->Diffuse = glow->Ambient = glow->Specular = ColorRGB(0.0f, 0.0f, 0.0f);
  glow->Shininess = 0.0f;
  glow->Emissive = ColorRGB(kGlowOffRed, kGlowOffGreen, kGlowOffBlue);
  auto keys = std::make_unique<zel::RawKeyList>();
  zel::RawKey& off = keys->Add();
  off.Values = {kGlowOffRed, kGlowOffGreen, kGlowOffBlue, 1.0f};
  zel::RawKey& on = keys->Add();
  on.Time = 0.5f;
  on.Values = {kGlowOnRed, kGlowOnGreen, kGlowOnBlue, 1.0f};
  auto* controller = new zel::ColorRGBVantController();
  controller->SetName(kGlowName);
  controller->SetHostLinked(true);
  controller->SetExposed(true);
  controller->SetParamId(1077);  // the emitted colour
  controller->SetRawKeys(std::move(keys));
  controller->ComputeTimeRange();
  controller->SetObject(glow);
  glow->SetControllers(controller);
  return glow;
}

// The hook's turn about the line of sight follows the document: a rotation compound whose Z
// angle is a track controller; its own keys (left, then right) only seed the parameter the
// bind pass exposes, in degrees.
zel::Node* lantern_hook() {
  auto* hook = new zel::Node();
  hook->SetName(kSwingGroup);
  auto* rotation = new zel::EulerVantController();
  rotation->SetName("lantern swing");
  rotation->SetHostLinked(true);
  rotation->SetParamId(zel::Spatial::KEY_LOCAL_ROTATE);
  auto* z = new zel::FloatVantController();
  z->SetName(kSwingParam);
  z->SetHostLinked(true);
  z->SetExposed(true);
  z->SetValueKind(zel::FloatVantController::ANGLE);
  z->SetParamId(zel::CompoundVantController::KEY_Z);
  auto keys = std::make_unique<zel::RawKeyList>();
  zel::RawKey& left = keys->Add();
  left.Values = {-kSwingDegrees, 0.0f, 0.0f, 0.0f};
  zel::RawKey& right = keys->Add();
  right.Time = kBar / 2;
  right.Values = {kSwingDegrees, 0.0f, 0.0f, 0.0f};
  z->SetRawKeys(std::move(keys));
  z->SetObject(rotation);
  // The compound holds its component without a count; the hook's graph lives as long as the
  // builder does, so the component is kept as long.
  static std::vector<zel::Pointer<zel::Object>> components;
  components.emplace_back(z);
  rotation->SetReferences({nullptr, nullptr, z});
  rotation->ComputeTimeRange();
  rotation->SetObject(hook);
  hook->SetControllers(rotation);
  return hook;
}

}  // namespace

zel::Node* make(const Media&) {
  auto* root = new StateNode();
  root->SetName("puppet");
  // The arm passes in front of the body and the head, and the body's waist hides part of its
  // hips.
  root->Attach(depth_test(true));
  root->SetChild(0, camera_at(kCameraDistance));

  auto* light = new zel::DirectionalLight();
  light->SetDirection(Vector3f(-0.35f, -0.45f, -0.82f));
  light->SetDiffuse(ColorRGB(1.0f, 0.95f, 0.9f));
  light->SetSpecular(ColorRGB(1.0f, 1.0f, 1.0f));
  light->SetAmbient(ColorRGB(0.45f, 0.45f, 0.5f));
  // A pale blue spot from above the camera, aimed at the ball by a target node it carries.
  auto* spot = new zel::SpotLight();
  spot->SetType(zel::Light::TARGET);
  spot->SetLocation(Vector3f(1.0f, 5.0f, 5.0f));
  spot->SetAngle(14.0f);
  spot->SetExponent(6.0f);
  spot->SetAmbient(ColorRGB(0.0f, 0.0f, 0.0f));
  spot->SetDiffuse(ColorRGB(0.55f, 0.7f, 1.0f));
  spot->SetSpecular(ColorRGB(0.8f, 0.9f, 1.0f));
  auto* lights = new zel::LightState();
  lights->AttachLight(light);
  lights->AttachLight(spot);
  StateNode* lit = group("lit", lights);
  root->SetChild(1, lit);

  // The ball the hand reaches for circles in front of the figure, once in two bars; it comes
  // first so its place is known before the arm is posed.
  StateNode* ball_group = group("ball group", material(ColorRGB(0.2f, 0.8f, 0.9f), kFinish));
  zel::TriMesh* ball = scene_parts::ball("ball", 0.3f, 12, 18);
  std::vector<Vector3f> path;
  std::vector<float> times;
  for (int k = 0; k <= 8; ++k) {
    const float a = static_cast<float>(k) * kPi / 4.0f;
    path.emplace_back(3.0f + 1.0f * std::cos(a), 0.4f + 1.1f * std::sin(a), 0.6f);
    times.push_back(static_cast<float>(k) * kBar * 2 / 8);
  }
  zel::KeyframeController* orbit = cycle(ball, 2 * kBar);
  orbit->SetTranslation(times, path);
  const Vector3f tumble(0.5f, 0.8f, 0.3f);
  orbit->SetRotation({0.0f, kBar, 2 * kBar}, {turn(0, tumble), turn(180, tumble),
                                               turn(359, tumble)});
  // The spot's aim rides the ball's path without its tumble.
  auto* aim = new zel::LightTargetNode();
  aim->SetName("spot aim");
  aim->SetLight(spot);
  cycle(aim, 2 * kBar)->SetTranslation(times, path);
  ball_group->SetChild(0, ball);
  ball_group->SetChild(1, aim);
  lit->SetChild(0, ball_group);

  // The figure: three bones swaying against each other once a bar, the body skinned to them,
  // a head on the neck and the reaching arm on the chest.
  StateNode* figure = group("figure", material(ColorRGB(0.9f, 0.4f, 0.3f), kFinish));
  figure->SetLocalTranslate(Vector3f(0.3f, -0.3f, 0.0f));
  zel::Node* bones[3];
  const char* bone_names[3] = {"hip", "chest", "neck"};
  const float sway[3] = {5.0f, 8.0f, -6.0f};
  for (int b = 0; b < 3; ++b) {
    bones[b] = new zel::Node();
    bones[b]->SetName(bone_names[b]);
    const float below = b == 0 ? 0.0f : kBoneHeights[b - 1];
    bones[b]->SetLocalTranslate(Vector3f(0.0f, kBoneHeights[b] - below, 0.0f));
    swing(bones[b], kBar, sway[b]);
  }
  figure->SetChild(0, bones[0]);
  bones[0]->SetChild(0, bones[1]);
  bones[1]->SetChild(0, bones[2]);
  zel::TriMesh* head = box("head", kHeadHalf[0], kHeadHalf[1], kHeadHalf[2]);
  head->SetVertexContainer(head_corners(kHeadHalf[0], kHeadHalf[1], kHeadHalf[2]));
  head->SetLocalTranslate(Vector3f(0.0f, kHeadSeat, 0.0f));
  nod(head);
  bones[2]->SetChild(0, head);
  StateNode* sleeve = group("sleeve", material(ColorRGB(0.95f, 0.8f, 0.3f), kFinish));
  sleeve->SetLocalTranslate(Vector3f(0.6f, 1.1f, 0.2f));
  sleeve->SetChild(0, arm(ball));
  bones[1]->SetChild(1, sleeve);
  zel::TriMesh* skinned = body();
  zel::Spatial* const skin_bones[3] = {bones[0], bones[1], bones[2]};
  skin_body(skinned, skin_bones);
  figure->SetChild(1, skinned);
  lit->SetChild(1, figure);

  // The lantern hangs from a hook in the upper left, turning about its cord once in two bars;
  // the hook swings it from side to side as the document keys the swing.
  zel::Node* hook = lantern_hook();
  hook->SetLocalTranslate(Vector3f(-3.6f, 2.5f + kCordLength, 0.0f));
  StateNode* lantern = group("lantern group", lantern_glow());
  lantern->SetLocalTranslate(Vector3f(0.0f, -kCordLength, 0.0f));
  zel::TriMesh* lamp = box("lamp", 0.75f, 0.75f, 0.75f);
  const Vector3f up(0.0f, 1.0f, 0.0f);
  cycle(lamp, 2 * kBar)->SetRotation({0.0f, kBar, 2 * kBar},
                                     {turn(0, up), turn(180, up), turn(359, up)});
  lantern->SetChild(0, lamp);
  zel::TriMesh* cord = box("cord", 0.04f, (kCordLength - 0.75f) / 2, 0.04f);
  cord->SetLocalTranslate(Vector3f(0.0f, (kCordLength + 0.75f) / 2, 0.0f));
  lantern->SetChild(1, cord);
  hook->SetChild(0, lantern);
  lit->SetChild(2, hook);
  return root;
}

void add_layers(ShowDocumentC& doc, const Media& m, FileHandleC* scene) {
  const int from = ticks(kFromBeat), to = ticks(kToBeat);
  doc.add_layer("Puppet backdrop", simple(m.backgrounds[1], 400, 300, 3.3f, 2.5f), from, to);
  UlkPlayerEffect* view = scene_player(scene);
  ParamC* glow = exposed_param(view, kLanternName, kGlowName);
  // Bright on the beat, dim from the half beat on, held in between; one key at a time, as
  // the beats are counted.
  for (double beat = kFromBeat; beat <= kToBeat; beat += 1.0) {
    animate(glow, {{beat, {kGlowOnRed, kGlowOnGreen, kGlowOnBlue, 1.0f}, KEY_HOLD}});
    animate(glow, {{beat + kGlowOnShare, {kGlowOffRed, kGlowOffGreen, kGlowOffBlue, 1.0f},
                    KEY_HOLD}});
  }
  // Out to the left on each bar, to the right on its third beat, eased through the middle;
  // the smooth keys rest at each side.
  ParamC* swing = exposed_param(view, kSwingGroup, kSwingParam);
  for (double bar = kFromBeat; bar <= kToBeat; bar += 4.0) {
    animate(swing, {{bar, {-kSwingDegrees}}});
    if (bar + kSwingRightBeat < kToBeat) {
      animate(swing, {{bar + kSwingRightBeat, {kSwingDegrees}}});
    }
  }
  doc.add_layer("Puppet", view, from, to);
}

}  // namespace puppet_scene
