/*
 * Builds the budget test scenes, each from a fresh copy of the player fixture's square scene with
 * effects attached or extra nodes set in later slots, and returns the new root. `budget_base`
 * makes the scene and `budget_square` finds its mesh. `full_stream`, `full_displacement`,
 * `metaballs` and `gloss_chain` make the effects and nodes that get attached. `kinds` pairs each
 * scene's name with its builder, so a builder only runs when a test asks for that kind.
 */
#include "tests/scene_plugin/budget_scene_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/ik_controller.h"
#include "engine/animation/ik_goal.h"
#include "engine/animation/ik_joint.h"
#include "engine/effects/effect_metaballs.h"
#include "engine/effects/effect_model.h"
#include "engine/effects/effect_stream.h"
#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/effect_tex_displacement.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/node.h"
#include "engine/scene/pixel_shader.h"
#include "engine/scene/tri_mesh.h"
#include "tests/scene_plugin/ulk_player_fixture.h"

namespace budget_scenes {

namespace {

// Child slot of the square in the base scene. Builders put their extra nodes in slots from 2 up so
// this slot is not overwritten.
constexpr int32_t kSquareSlot = 1;

zel::Node* budget_base() {
  return ulk_player_fixture::square_scene(ulk_player_fixture::SceneSetup{});
}

// `CastTo` checks the child against `TriMesh::TYPE` before the `static_cast` turns it into a mesh
// pointer.
zel::TriMesh* budget_square(zel::Node& root) {
  return static_cast<zel::TriMesh*>(
      zel::Object::CastTo(root.GetChild(kSquareSlot).Get(), zel::TriMesh::TYPE));
}

// A stream at both its thread cap and its flare cap. Its flares are small, so the cost comes from
// their count rather than their area.
zel::EffectStream* full_stream() {
  auto* stream = new zel::EffectStream();
  stream->ThreadCount = zel::EffectStream::MAX_THREADS;
  stream->FlareCount = zel::EffectStream::MAX_FLARES;
  stream->SizeX = stream->SizeY = 0.05f;
  stream->Length = 2.0f;
  stream->Radius = 1.0f;
  return stream;
}

// A displacement at its cell cap on both axes, over a 2 x 2 field.
zel::EffectTexDisplacement* full_displacement() {
  auto* field = new zel::EffectTexDisplacement();
  field->CellsX = field->CellsY = zel::EffectTexDisplacement::MAX_CELLS;
  field->FieldSizeX = field->FieldSizeY = 2.0f;
  field->HeightOffset = 0.1f;
  return field;
}

// Gloss nodes each glossing the next, the last one glossing `object`; the first is returned.
zel::GlossMap* gloss_chain(zel::Spatial* object) {
  std::vector<zel::GlossMap*> nodes;
  // Builds `MAX_NESTING` nodes and links them front to back. With three nodes, 0 glosses 1, 1
  // glosses 2, and 2 glosses `object`.
  for (int32_t i = 0; i < zel::DrawGuard::MAX_NESTING; ++i) nodes.push_back(new zel::GlossMap());
  for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i]->SetObject(nodes[i + 1]);
  nodes.back()->SetObject(object);
  return nodes.front();
}

zel::Node* nested_gloss_stream() {
  zel::Node* root = budget_base();
  zel::TriMesh* square = budget_square(*root);
  square->AttachEffectState(full_stream());
  // The square stays in slot 1 as well, so it is reached directly and again through the end of the
  // chain.
  root->SetChild(2, gloss_chain(square));
  return root;
}

zel::Node* gloss_chains_displacement() {
  zel::Node* root = budget_base();
  for (int32_t c = 0; c < 4; ++c) {
    // A square of its own for each chain, in slots 2 to 5; its chain in slots 6 to 9.
    const zel::Pointer<zel::Node> other = budget_base();
    // Only the square is taken from the spare scene. The `Pointer` holds the mesh while it is
    // moved between parents.
    const zel::Pointer<zel::Spatial> mesh = other->DetachChildAt(kSquareSlot);
    mesh->AttachEffectState(full_displacement());
    root->SetChild(2 + c, mesh.Get());
    // With c = 3, the mesh goes to slot 5 and its chain to slot 9.
    root->SetChild(6 + c, gloss_chain(mesh.Get()));
  }
  return root;
}

zel::Node* displacement() {
  zel::Node* root = budget_base();
  budget_square(*root)->AttachEffectState(full_displacement());
  return root;
}

zel::Node* listed_displacements() {
  zel::Node* root = budget_base();
  zel::TriMesh* square = budget_square(*root);
  // Each displacement stays within its own cap, but eight on one mesh add up through the effect
  // list.
  for (int i = 0; i < 8; ++i) square->AttachEffectState(full_displacement());
  return root;
}

zel::Node* streams() {
  zel::Node* root = budget_base();
  zel::TriMesh* square = budget_square(*root);
  // Thirty full streams on one mesh, so their totals add up through the list.
  for (int i = 0; i < 30; ++i) square->AttachEffectState(full_stream());
  return root;
}

zel::Node* ik_listed() {
  zel::Node* root = budget_base();
  auto* slider = new zel::Node();
  auto* target = new zel::Node();
  // The goal sits one unit along x, and axis 0 is the one axis the joint may translate on.
  target->SetLocalTranslate(zel::Vector3f(1.0f, 0.0f, 0.0f));
  root->SetChild(2, slider);
  root->SetChild(3, target);
  zel::Pointer<zel::IKJoint> joint = new zel::IKJoint(slider);
  joint->SetAllowTranslation(0, true);
  zel::Pointer<zel::IKGoal> goal = new zel::IKGoal(target, slider, 1.0f);
  // Both vectors hold 1,000 copies of the same joint and the same goal pointer. This multiplies
  // the work per pass without adding any new nodes.
  auto* ik = new zel::IKController(std::vector<zel::Pointer<zel::IKJoint>>(1000, joint),
                                   std::vector<zel::Pointer<zel::IKGoal>>(1000, goal),
                                   zel::IKController::MAX_ITERATIONS,
                                   zel::IKController::ROOT_TO_END);
  ik->SetObject(slider);
  // The controller is linked to the slider in both directions: the controller names it as its
  // object, and the slider lists the controller.
  slider->SetControllers(ik);
  return root;
}

zel::EffectMetaballs* metaballs(int32_t x, int32_t y, int32_t z, int32_t balls = 4) {
  auto* effect = new zel::EffectMetaballs();
  const int32_t cells[3] = {x, y, z};
  for (int32_t axis = 0; axis < 3; ++axis) {
    effect->GridSize[axis] = 2.0f;
    // A 2-unit grid on each axis, with the resolution equal to its maximum, which is the requested
    // cell count.
    effect->MaxResolution[axis] = effect->Resolution[axis] = cells[axis];
  }
  effect->IsoLevel = 1.0f;
  for (int32_t b = 0; b < balls; ++b) {
    zel::EffectMetaballs::Ball& ball = effect->Balls[b];
    ball.Active = 1;
    ball.Radius = 0.2f;
    // `b % 4` places balls at x = -0.6, -0.2, 0.2, 0.6. Balls from index 4 move up to y = 0.5, so
    // b = 5 sits at (-0.2, 0.5).
    ball.Centre[0] = -0.6f + 0.4f * static_cast<float>(b % 4);
    ball.Centre[1] = b < 4 ? 0.0f : 0.5f;
  }
  return effect;
}

zel::Node* full_metaballs() {
  zel::Node* root = budget_base();
  budget_square(*root)->AttachEffectState(
      metaballs(128, 128, 128, zel::EffectMetaballs::BALL_COUNT));
  return root;
}

zel::Node* view_filling_stream() {
  zel::Node* root = budget_base();
  zel::EffectStream* stream = full_stream();
  // Two hundred units across, two units in front of the camera at the nearest.
  stream->SizeX = stream->SizeY = 200.0f;
  budget_square(*root)->AttachEffectState(stream);
  return root;
}

// The square grown to fill the view, drawn by 300 model effects under a fragment program of
// `length` chained multiply-adds.
zel::Node* long_fragment_program(int32_t length) {
  zel::Node* root = budget_base();
  zel::TriMesh* square = budget_square(*root);
  // Scaling by 100 in x and y grows the square so it fills the view.
  square->SetLocalScale(zel::Vector3f(100.0f, 100.0f, 1.0f));
  std::string program = "!!ARBfp1.0\nTEMP t;\nMOV t, fragment.color;\n";
  // `t` starts as the fragment colour, and each line sets t = t*t + colour. A `length` of 1000
  // gives 1,000 chained MADs.
  for (int32_t i = 0; i < length; ++i) program += "MAD t, t, t, fragment.color;\n";
  program += "MOV result.color, t;\nEND\n";
  auto* shader = new zel::PixelShader();
  shader->SetProgram(0, program.c_str());
  shader->SetVersion(0, 10);
  square->SetPixelShader(shader);
  // Each model effect draws the scaled square again with the long program.
  for (int i = 0; i < 300; ++i) square->AttachEffectState(new zel::EffectModel());
  return root;
}

zel::Node* program_of_1000() { return long_fragment_program(1000); }

zel::Node* program_of_3000() { return long_fragment_program(3000); }

zel::Node* many_metaballs() {
  zel::Node* root = budget_base();
  zel::TriMesh* square = budget_square(*root);
  for (int i = 0; i < 16; ++i) square->AttachEffectState(metaballs(128, 128, 128));
  return root;
}

zel::Node* thin_metaballs() {
  zel::Node* root = budget_base();
  zel::TriMesh* square = budget_square(*root);
  // 2^21 = 2,097,152 cells along x and one along y and z, with the default four balls.
  for (int i = 0; i < 8; ++i) square->AttachEffectState(metaballs(1 << 21, 1, 1));
  return root;
}

zel::Node* curve_field() {
  zel::Node* root = budget_base();
  zel::TriMesh* square = budget_square(*root);
  auto* field = new zel::EffectTCBCurveField();
  field->Parameters.CurveCount = 64;
  // 64 curves of 65,536 samples each comes to 4,194,304 samples, which is 2^22.
  field->Parameters.SampleCount = 1 << 16;
  field->Parameters.BoxSizeX = field->Parameters.BoxSizeY = field->Parameters.BoxSizeZ = 2.0f;
  square->AttachEffectState(field);
  return root;
}

}  // namespace

const std::vector<Kind>& kinds() {
  // The static list is built on the first call and kept in this fixed order afterwards. Tests look
  // up a scene by its string name.
  static const std::vector<Kind> all = {
      {"budget_nested_gloss_stream", &nested_gloss_stream},
      {"budget_gloss_chains_displacement", &gloss_chains_displacement},
      {"budget_displacement", &displacement},
      {"budget_listed_displacements", &listed_displacements},
      {"budget_streams", &streams},
      {"budget_ik_listed", &ik_listed},
      {"budget_metaballs", &many_metaballs},
      {"budget_thin_metaballs", &thin_metaballs},
      {"budget_curve_field", &curve_field},
      {"budget_full_metaballs", &full_metaballs},
      {"budget_view_filling_stream", &view_filling_stream},
      {"budget_fragment_program_1000", &program_of_1000},
      {"budget_fragment_program_3000", &program_of_3000}};
  return all;
}

}  // namespace budget_scenes
