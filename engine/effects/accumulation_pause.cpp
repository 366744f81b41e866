/*
 * Finds the root of the tree that holds the given node and walks it depth first, switching off
 * each active point or particle controller found in a node's own list, in its render states' lists
 * and along its chain of effect states. It keeps a pointer to each one it switched off, and the
 * destructor switches those, and only those, back on. Controllers that were already inactive are
 * not kept, so they stay off afterwards.
 */
#include "engine/effects/accumulation_pause.h"

#include "engine/animation/particle_controller.h"
#include "engine/animation/point_controller.h"
#include "engine/scene/node.h"
#include "engine/scene/render_state.h"

namespace zel {

AccumulationPause::AccumulationPause(Spatial* node) {
  // A null node pauses nothing: the list stays empty.
  if (!node) return;
  Spatial* root = node;
  while (root->GetParent()) root = root->GetParent();
  PauseTree(root);
}

AccumulationPause::~AccumulationPause() {
  for (const Pointer<Controller>& controller : m_paused) controller->SetActive(true);
}

bool AccumulationPause::Accumulates(const Object* controller) {
  // The particle controller's type record does not name the point controller as its base.
  return Object::DerivesFrom(controller, PointController::TYPE) ||
         Object::DerivesFrom(controller, ParticleController::TYPE);
}

void AccumulationPause::PauseList(Object* head) {
  for (Object* c = head; c; c = Object::NextController(c)) {
    auto* controller = static_cast<Controller*>(Object::CastTo(c, Controller::TYPE));
    if (!controller || !controller->IsActive() || !Accumulates(controller)) continue;
    controller->SetActive(false);
    m_paused.emplace_back(controller);
  }
}

void AccumulationPause::PauseTree(Spatial* node) {
  PauseList(node->GetControllers());
  for (const Pointer<RenderState>& state : node->GetRenderStates()) {
    if (state) PauseList(state->GetControllers());
  }
  for (EffectState* e = node->GetEffectStates(); e; e = e->GetNext()) {
    PauseList(e->GetControllers());
  }
  auto* interior = static_cast<Node*>(Object::CastTo(node, Node::TYPE));
  if (!interior) return;
  for (int32_t i = 0; i < interior->GetQuantity(); ++i) {
    Pointer<Spatial> child = interior->GetChild(i);
    if (child) PauseTree(child.Get());
  }
}

}  // namespace zel
