#pragma once

#include "runtime/fixed_param_group.h"

// Base of the scene player's two groups: four parameters, owned, whose index is their id,
// each stored in a chunk of its own (version 1) after chunk 0x1000 with the group's own part.
// The derived group names the chunk of each parameter. An undo copy shares its source's
// parameters and releases none. Adds no virtual operations, so the derived groups' own
// operations follow ParamGroupC's.
class PlayerParamGroup : public FixedParamGroup {
 public:
  static constexpr int PARAMETER_COUNT = 4;
  static constexpr uint32_t CHUNK_VERSION = 1;

  // The slots in saving order; the table stays the caller's (static).
  PlayerParamGroup(EffectC* parent, const ChunkSlot* slots)
      : FixedParamGroup(parent, slots, PARAMETER_COUNT, CHUNK_VERSION) {}
  PlayerParamGroup(PlayerParamGroup* source, const ChunkSlot* slots)
      : FixedParamGroup(source, slots, PARAMETER_COUNT, CHUNK_VERSION) {}
};
