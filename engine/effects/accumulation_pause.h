#pragma once

#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/controller.h"
#include "engine/scene/spatial.h"

namespace zel {

// Switches off, for its lifetime, every active controller of a whole scene tree whose update
// adds to the state it finds (point and particle controllers), so that world-state passes at
// other times than the frame's leave no trace in the geometry. The tree is the one that holds
// the given node, walked from its root: the controller lists of every node, of its render
// states and of its effects. Controllers switched off are switched on again on destruction.
class AccumulationPause {
 public:
  explicit AccumulationPause(Spatial* node);
  ~AccumulationPause();
  AccumulationPause(const AccumulationPause&) = delete;
  AccumulationPause& operator=(const AccumulationPause&) = delete;

  // True for the controllers this pause switches off.
  static bool Accumulates(const Object* controller);

  size_t GetPausedCount() const { return m_paused.size(); }

 private:
  void PauseTree(Spatial* node);
  void PauseList(Object* head);

  std::vector<Pointer<Controller>> m_paused;
};

}  // namespace zel
