#include "engine/animation/register_animation_classes.h"

#include "engine/animation/float_vant_controller.h"
#include "engine/animation/int_vant_controller.h"
#include "engine/animation/vant_controller.h"

namespace zel {

void RegisterAnimationClasses() {
  // Registering a key again only sets the same entry.
  VantController::RegisterStreamFactory();
  FloatVantController::RegisterStreamFactory();
  IntVantController::RegisterStreamFactory();
}

}  // namespace zel
