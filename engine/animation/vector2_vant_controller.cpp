/*
 * Ties two consecutive floats of a scene object to a runtime 2D vector parameter: the constructor
 * hands the shared channel base its layout and type codes, and the three hooks create the
 * parameter, seed it from the field and read it back at a tick.
 */
#include "engine/animation/vector2_vant_controller.h"

#include "runtime/vector2_param.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "runtime/key_controller.h"

namespace zel {

const TypeRecord Vector2VantController::TYPE("Vector2VantController", &VantController::TYPE);

bool Vector2VantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelVector2VantController",
                       FactoryEntry{&CreateFromStreamOf<Vector2VantController>, &CreateNothing});
  return false;
}

// The channel count 2 must match the two floats that SetStartValue and ReadParameter copy.
Vector2VantController::Vector2VantController()
    : ChannelVantController(Channels{LAYOUT, 2, CONTROLLER_TYPE_VECTOR2, PARAM_TYPE_VECTOR2}) {}

Vector2VantController::~Vector2VantController() = default;

const TypeRecord& Vector2VantController::GetTypeRecord() const { return TYPE; }

int32_t Vector2VantController::GetMemorySize() const { return MemorySizeWith(sizeof(*this)); }

ParamC* Vector2VantController::CreateParameter(const char* name) const {
  // The parameter starts at zero vectors; SetStartValue puts the field's value into it.
  return Vector2ParamC::create(nullptr, name, Vector2C(0, 0), 0, 1, true, Vector2C(0, 0),
                               Vector2C(0, 0), 0.1f);
}

void Vector2VantController::SetStartValue(ParamC& param, float* field) const {
  static_cast<Vector2ParamC&>(param).set_val(0, Vector2C(field[0], field[1]));
}

// param must be a Vector2ParamC, as CreateParameter makes, and out must hold two floats.
void Vector2VantController::ReadParameter(ParamC& param, int32_t ticks, float* out) const {
  Vector2C value;
  static_cast<Vector2ParamC&>(param).get_val(ticks, value);
  out[0] = value.x;
  out[1] = value.y;
}

}  // namespace zel
