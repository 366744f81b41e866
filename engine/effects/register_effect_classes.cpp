#include "engine/effects/register_effect_classes.h"

#include "engine/effects/effect_model.h"

namespace zel {

void RegisterEffectClasses() {
  // Registering a key again only sets the same entry.
  EffectModel::RegisterStreamFactory();
}

}  // namespace zel
