#pragma once

// A track controller for the effect tests that writes the time it is run at into every float
// of the field its parameter id names, so a test sees at which time each element sampled it.

#include <cstdint>

#include "engine/animation/vant_controller.h"
#include "engine/foundation/keyed_value.h"

namespace effects_test {

class SamplingTrackController : public zel::VantController {
 public:
  SamplingTrackController(int32_t param_id, float min_time, float max_time) {
    SetParamId(param_id);
    SetMinTime(min_time);
    SetMaxTime(max_time);
  }

  bool Update(float time) override {
    if (!GetObject()) return false;
    const zel::KeyedValue field = GetObject()->DescribeKeyedValue(GetParamId());
    if (field.Type != zel::KeyedValueType::FLOAT || field.Address == nullptr) return false;
    auto* values = static_cast<float*>(field.Address);
    for (uint32_t i = 0; i < field.Width / 4; ++i) values[i] = time;
    return true;
  }
  void ComputeTimeRange() override {}
  zel::BuiltTrack BuildTrack() override { return {}; }
  bool Query() override { return true; }

 protected:
  ~SamplingTrackController() override = default;
};

}  // namespace effects_test
