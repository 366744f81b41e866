/*
 * Admits a nested-scene pass only if its busy flag is clear, the depth is below MAX_DEPTH and the
 * frame budget grants a pass. The destructor undoes only an admitted pass.
 */
#include "runtime/nested_scene_frame.h"

#include "runtime/frame_budget.h"

namespace {

// Drawing happens on the main thread only.
int g_depth = 0;

}  // namespace

NestedSceneFrameC::NestedSceneFrameC(bool& busy) {
  if (busy || g_depth >= MAX_DEPTH) return;
  if (!FrameBudgetC::take_all(FrameBudgetC::NESTED_SCENES, 1)) return;
  busy = true;
  m_busy = &busy;
  ++g_depth;
}

NestedSceneFrameC::~NestedSceneFrameC() {
  if (m_busy == nullptr) return;
  *m_busy = false;
  --g_depth;
}

int NestedSceneFrameC::get_depth() { return g_depth; }
