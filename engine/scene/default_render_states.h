#pragma once

#include "engine/scene/render_state.h"

namespace zel {

// The default state of every kind, indexed by RenderState::RenderStateType, filled by the state
// classes' static initialisation (each class's default holder keeps the reference; these are
// the same objects, uncounted). The engine never modifies a default state.
extern RenderState* DefaultRenderStates[RenderState::TYPE_COUNT];

}  // namespace zel
