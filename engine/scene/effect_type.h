#pragma once

#include <cstdint>

namespace zel {

// The number each effect class answers from EffectState::GetEffectType.
enum EffectType : int32_t {
  EFFECT_MODEL = 0,
  EFFECT_BILLBOARD = 1,
  EFFECT_STREAM = 2,
  EFFECT_METABALLS = 3,
  EFFECT_SPIKES = 4,
  EFFECT_TEX_DISPLACEMENT = 5,
  EFFECT_BILLBOARD_WITH_TRAIL = 6,
  EFFECT_TCB_CURVE_FIELD = 7,
  EFFECT_TCB_CURVE_MORPH = 8,
  EFFECT_TEX_TRANSFORMER = 9,
};

}  // namespace zel
