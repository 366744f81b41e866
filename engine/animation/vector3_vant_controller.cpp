/*
 * Ties three consecutive floats of a scene object to a runtime 3D vector parameter: the
 * constructor hands the shared channel base its layout and type codes, and the three hooks create
 * the parameter, seed it from the field and read it back at a tick.
 */
#include "engine/animation/vector3_vant_controller.h"

#include "runtime/vector3_param.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "runtime/key_controller.h"

namespace zel {

const TypeRecord Vector3VantController::TYPE("Vector3VantController", &VantController::TYPE);

bool Vector3VantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelVector3VantController",
                       FactoryEntry{&CreateFromStreamOf<Vector3VantController>, &CreateNothing});
  return false;
}

// The channel count 3 must match the three floats that SetStartValue and ReadParameter copy.
Vector3VantController::Vector3VantController()
    : ChannelVantController(Channels{LAYOUT, 3, CONTROLLER_TYPE_VECTOR3, PARAM_TYPE_VECTOR3}) {}

Vector3VantController::~Vector3VantController() = default;

const TypeRecord& Vector3VantController::GetTypeRecord() const { return TYPE; }

int32_t Vector3VantController::GetMemorySize() const { return MemorySizeWith(sizeof(*this)); }

ParamC* Vector3VantController::CreateParameter(const char* name) const {
  // The parameter starts at zero vectors; SetStartValue puts the field's value into it.
  return Vector3ParamC::create(nullptr, name, Vector3C(0, 0, 0), 0, 1, true, Vector3C(0, 0, 0),
                               Vector3C(0, 0, 0), 0.1f);
}

void Vector3VantController::SetStartValue(ParamC& param, float* field) const {
  static_cast<Vector3ParamC&>(param).set_val(0, Vector3C(field[0], field[1], field[2]));
}

// param must be a Vector3ParamC, as CreateParameter makes, and out must hold three floats.
void Vector3VantController::ReadParameter(ParamC& param, int32_t ticks, float* out) const {
  Vector3C value;
  static_cast<Vector3ParamC&>(param).get_val(ticks, value);
  out[0] = value.x;
  out[1] = value.y;
  out[2] = value.z;
}

}  // namespace zel
