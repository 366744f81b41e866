#pragma once

#include <cstdint>

#include "runtime/param_group.h"
#include "runtime/vector2.h"

// Base of the scene player's two groups: four parameters, owned, whose index is their id,
// each stored in a chunk of its own (version 1) after chunk 0x1000 with the group's own part.
// The derived group names the chunk of each parameter. An undo copy shares its source's
// parameters and releases none. Adds no virtual operations, so the derived groups' own
// operations follow ParamGroupC's.
class PlayerParamGroup : public ParamGroupC {
 public:
  static constexpr int PARAMETER_COUNT = 4;

  // One parameter's place in the document.
  struct ChunkSlot {
    int param_id;
    uint32_t chunk_id;
  };

  // The slots in saving order; the table stays the caller's (static).
  PlayerParamGroup(EffectC* parent, const ChunkSlot* slots);
  PlayerParamGroup(PlayerParamGroup* source, const ChunkSlot* slots);
  ~PlayerParamGroup() override;

  // The group's fields; each parameter copies its counterpart and stays this group's.
  void copy(EditableC* other) override;
  // The group's fields and the other's four parameter pointers.
  void restore(EditableC* other) override;
  int save(ChunkWriterC* writer) override;
  // Chunks until the end of the list, version 1 of the known ids only; the first status other
  // than 0 or 1 is returned at once.
  int load(ChunkReaderC* reader) override;
  int get_parameter_count() override;
  // Null outside 0 .. 3.
  ParamC* get_parameter(int index) override;

 protected:
  // Stores parameter id (0 .. 3); the group owns it from now on.
  void set_parameter(int id, ParamC* param);

  // Values of parameter id at time; the fallback when it is missing or of another kind.
  int int_at(int id, int time, int fallback);
  float float_at(int id, int time, float fallback);
  Vector2C vector2_at(int id, int time, const Vector2C& fallback);

 private:
  ParamC* m_params[PARAMETER_COUNT] = {};
  const ChunkSlot* m_slots;
};
