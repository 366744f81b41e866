#include "engine/scene/default_render_states.h"

namespace zel {

// Constant-initialised, so it is empty before any state class's static initialisation runs.
RenderState* DefaultRenderStates[RenderState::TYPE_COUNT] = {};

}  // namespace zel
