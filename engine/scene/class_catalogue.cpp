#include "engine/scene/class_catalogue.h"

#include "engine/foundation/object.h"
#include "engine/scene/controller.h"
#include "engine/scene/effect_state.h"

namespace zel {

// The catalogue of the engine classes, in the order of their keys. Every class listed here is
// registered by this unit's static initialisation too (through its header).
void RegisterSceneClasses() {
  Controller::RegisterStreamFactory();
  EffectState::RegisterStreamFactory();
  Object::RegisterStreamFactory();
}

}  // namespace zel
