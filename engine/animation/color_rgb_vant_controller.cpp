/*
 * Colour track controller. It registers itself in the stream factory map and fixes the shared
 * channel setup: a four-value layout, three written floats, and the colour controller and
 * parameter types. It converts between ColorC and float arrays on the way in and out.
 */
#include "engine/animation/color_rgb_vant_controller.h"

#include <algorithm>

#include "runtime/color_param.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "runtime/key_controller.h"

namespace zel {

const TypeRecord ColorRGBVantController::TYPE("ColorRGBVantController", &VantController::TYPE);

bool ColorRGBVantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelColorRGBVantController",
                       FactoryEntry{&CreateFromStreamOf<ColorRGBVantController>, &CreateNothing});
  // The result only serves the header's static initialiser, which makes registration happen.
  return false;
}

ColorRGBVantController::ColorRGBVantController()
    : ChannelVantController(Channels{LAYOUT, 3, CONTROLLER_TYPE_COLOR, PARAM_TYPE_COLOR}) {}

ColorRGBVantController::~ColorRGBVantController() = default;

const TypeRecord& ColorRGBVantController::GetTypeRecord() const { return TYPE; }

int32_t ColorRGBVantController::GetMemorySize() const { return MemorySizeWith(sizeof(*this)); }

ParamC* ColorRGBVantController::CreateParameter(const char* name) const {
  return ColorParamC::create(nullptr, name, ColorC(0, 0, 0, 1), 0, 0x10, true);
}

void ColorRGBVantController::SetStartValue(ParamC& param, float* field) const {
  static_cast<ColorParamC&>(param).set_val(0, ColorC(field[0], field[1], field[2], 1.0f));
}

void ColorRGBVantController::ReadParameter(ParamC& param, int32_t ticks, float* out) const {
  ColorC value(0, 0, 0, 1);
  static_cast<ColorParamC&>(param).get_val(ticks, value);
  // Four floats are filled although Written is 3; Update copies only red, green and blue.
  out[0] = value.r;
  out[1] = value.g;
  out[2] = value.b;
  out[3] = value.a;
}

void ColorRGBVantController::KeyValues(const RawKey& key, float* out) const {
  out[0] = key.Values[0];
  out[1] = key.Values[1];
  out[2] = key.Values[2];
  // The stored fourth value is never used; every runtime key gets alpha 1.
  out[3] = 1.0f;
}

void ColorRGBVantController::FinishValues(float* values) const {
  // All four values are clamped, for example 1.2 becomes 1.0 and -0.1 becomes 0.0.
  for (int32_t c = 0; c < 4; ++c) values[c] = std::clamp(values[c], 0.0f, 1.0f);
}

}  // namespace zel
