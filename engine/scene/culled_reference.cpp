/*
 * Implements the force-cull bookkeeping for objects that effect nodes draw, and the guard that
 * limits nested effect drawing. CulledReference saves an object's own force-cull flag when it
 * takes the object, and restores it on Reset, on Lift and on destruction. DrawGuard takes one node
 * draw and one step from the frame budget, marks the node as drawing and counts the nesting. Its
 * destructor undoes both marks.
 */
#include "engine/scene/culled_reference.h"

#include "runtime/frame_budget.h"
#include "engine/scene/node.h"

namespace zel {

namespace {

// Effect nodes drawing inside one another now (main thread only).
int32_t g_nesting = 0;

}  // namespace

bool CulledReference::IsSelfOrAncestor(const Node& owner, const Spatial* object) {
  // Walks parent links upward from the owner and stops after the root, whose parent is null.
  for (const Spatial* s = &owner; s != nullptr; s = s->GetParent()) {
    if (s == object) return true;
  }
  return false;
}

bool CulledReference::Hold(const Node& owner) {
  if (!m_object) return true;
  if (IsSelfOrAncestor(owner, m_object.Get())) {
    // The object is dropped before its flag is saved or changed, so a refused object keeps its own
    // flag.
    m_object = nullptr;
    return false;
  }
  m_saved_force_cull = m_object->IsForceCulled() ? 1 : 0;
  m_object->SetForceCull(true);
  return true;
}

bool CulledReference::Set(const Node& owner, Spatial* object) {
  Reset();
  m_object = object;
  return Hold(owner);
}

void CulledReference::Reset() {
  // Restores the saved flag before releasing, so the object returns to its own visibility.
  if (m_object) m_object->SetForceCull(m_saved_force_cull != 0);
  m_object = nullptr;
  m_saved_force_cull = 0;
}

void CulledReference::DropIfSelfOrAncestor(const Node& owner) {
  if (m_object && IsSelfOrAncestor(owner, m_object.Get())) Reset();
}

void CulledReference::Lift() const {
  if (m_object) m_object->SetForceCull(m_saved_force_cull != 0);
}

void CulledReference::Cull() const {
  if (m_object) m_object->SetForceCull(true);
}

DrawGuard::DrawGuard(bool& drawing) : m_drawing(drawing), m_entered(false) {
  if (m_drawing || g_nesting >= MAX_NESTING) return;
  if (!FrameBudgetC::take_all(FrameBudgetC::NODE_DRAWS, 1)) return;
  // Node draws of one frame also share its steps with the effects they draw.
  if (!FrameBudgetC::take_all(FrameBudgetC::STEPS, 1)) {
    // When no step is left, the node draw just taken is given back, so a refused draw spends
    // nothing.
    FrameBudgetC::give_back(FrameBudgetC::NODE_DRAWS, 1);
    return;
  }
  m_entered = true;
  m_drawing = true;
  ++g_nesting;
}

int32_t DrawGuard::Nesting() { return g_nesting; }

DrawGuard::~DrawGuard() {
  // Only an entered guard set the flag and raised the count, so only it undoes them.
  if (!m_entered) return;
  m_drawing = false;
  --g_nesting;
}

}  // namespace zel
