#pragma once

#include <cstdint>
#include <vector>

#include "runtime/color.h"
#include "runtime/param_group.h"
#include "runtime/vector2.h"

// Base of the Extended Image effect's fixed groups (Render, Border, Blur): a fixed set of
// parameters whose index is their id, each stored in a chunk of its own (version 2 unless the
// derived group says otherwise) whose id the derived group's table names. An undo copy shares its source's parameters. Adds no
// virtual operations, so the derived groups' own operations follow ParamGroupC's.
class FixedParamGroup : public ParamGroupC {
 public:
  // One parameter's place in the document.
  struct ChunkSlot {
    int param_id;
    uint32_t chunk_id;
  };

  // The slots, in the order they are saved; the table stays the caller's (static).
  FixedParamGroup(EffectC* parent, const ChunkSlot* slots, int slot_count,
                  uint32_t chunk_version = 2);
  FixedParamGroup(FixedParamGroup* source, const ChunkSlot* slots, int slot_count,
                  uint32_t chunk_version = 2);
  // Releases the parameters unless this is an undo copy.
  ~FixedParamGroup() override;

  // The group's fields; each parameter copies its counterpart and stays this group's.
  void copy(EditableC* other) override;
  // The group's fields and the other's parameter pointers.
  void restore(EditableC* other) override;
  // Chunk 0x1000 with the group's own part, then one chunk per parameter, all of the group's
  // chunk version.
  int save(ChunkWriterC* writer) override;
  // Chunks of the group's version in any order; others are passed over. The first status
  // other than ok or end is returned at once.
  int load(ChunkReaderC* reader) override;
  int get_parameter_count() override;
  ParamC* get_parameter(int index) override;

 protected:
  // Appends the next parameter (its id must equal the count so far).
  void add(ParamC* param);

  // Values of parameter id at time; the fallback when it is missing or of another kind.
  int int_at(int id, int time, int fallback = 0);
  float float_at(int id, int time, float fallback = 0.0f);
  ColorC color_at(int id, int time, const ColorC& fallback);
  Vector2C vector2_at(int id, int time, const Vector2C& fallback = Vector2C(0, 0));

 private:
  std::vector<ParamC*> m_params;
  const ChunkSlot* m_slots;
  int m_slot_count;
  uint32_t m_chunk_version;
};
