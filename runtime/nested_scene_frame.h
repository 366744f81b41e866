#pragma once

#include "runtime/frame_budget.h"

// One pass of drawing a nested scene, for the Scene Effect and the Scene to Image importer.
// A document may nest a scene inside itself, directly or through a chain of importers; each
// drawing object holds a busy flag, so the inner repeat of a cycle draws nothing instead of
// recursing until the stack runs out. A cap on the nesting depth does the same for a long
// acyclic chain. Passes also multiply: a scene showing the next twice draws the deepest of a
// chain of n 2^n times, so each pass takes one of the frame's nested scenes
// (FrameBudgetC::NESTED_SCENES), and past them a pass draws nothing. A pass is a frame of its
// own outside playback.
class NestedSceneFrameC {
 public:
  // Deeper nesting than this draws nothing.
  static constexpr int MAX_DEPTH = 32;

  // Enters when busy is clear and the depth and the frame's passes allow it; sets busy for
  // the pass.
  explicit NestedSceneFrameC(bool& busy);
  NestedSceneFrameC(const NestedSceneFrameC&) = delete;
  NestedSceneFrameC& operator=(const NestedSceneFrameC&) = delete;
  ~NestedSceneFrameC();

  // Whether the pass may draw.
  bool entered() const { return m_busy != nullptr; }

  // The nesting depth of the passes now entered.
  static int get_depth();

 private:
  FrameBudgetC::FrameC m_frame;
  bool* m_busy = nullptr;
};
