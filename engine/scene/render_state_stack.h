#pragma once

#include <cstdint>

#include "engine/scene/render_state.h"

namespace zel {

// The states met on the way down a walk, one row per kind. Entry 0 of a row is the kind's
// default state, entries 1 to depth the pushed ones, innermost last. The stack holds raw
// pointers: every state on it stays alive through the node it is attached to while the walk
// lasts. The block is not cleared; only entries 0 to depth of a row are ever read. The
// RenderState stack operations fill and read it.
class RenderStateStack {
 public:
  static constexpr int32_t ROW_SIZE = 128;

  RenderState* Rows[RenderState::TYPE_COUNT][ROW_SIZE];
  int32_t Depths[RenderState::TYPE_COUNT];
  // Pushes a full row refused: their pops must not remove the outer states below them.
  int32_t IgnoredPushes[RenderState::TYPE_COUNT];
};

}  // namespace zel
