/*
 * Holds a fixed list of parameters whose index is their id, and maps each one to a chunk id
 * through a slot table the caller supplies. Derived groups append parameters with add in id order,
 * and get_parameter and the typed readers look them up by that index. Saving writes the group's
 * own chunk and then one chunk per slot, and loading sends chunks back through the same table, so
 * the table and the add order must agree. The typed readers fall back when an id is missing or of
 * another kind.
 */
#include "runtime/fixed_param_group.h"

#include <algorithm>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/color_param.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/vector2_param.h"

namespace {

constexpr uint32_t CHUNK_GROUP = 0x1000;

}  // namespace

FixedParamGroup::FixedParamGroup(EffectC* parent, const ChunkSlot* slots, int slot_count,
                                 uint32_t chunk_version)
    : ParamGroupC(parent, 0), m_slots(slots), m_slot_count(slot_count),
      m_chunk_version(chunk_version) {}

FixedParamGroup::FixedParamGroup(FixedParamGroup* source, const ChunkSlot* slots, int slot_count,
                                 uint32_t chunk_version)
    : ParamGroupC(source), m_slots(slots), m_slot_count(slot_count),
      m_chunk_version(chunk_version) {}

FixedParamGroup::~FixedParamGroup() {
  // Restore copies parameter pointers, not parameters, so an undo copy's list points at objects it
  // does not own, and releasing them here would free them under the group that does.
  if (is_undo_copy()) return;
  for (ParamC* param : m_params) release_object(param);
}

void FixedParamGroup::add(ParamC* param) { m_params.push_back(param); }

void FixedParamGroup::copy(EditableC* other) {
  auto* group = static_cast<FixedParamGroup*>(other);
  if (group == this) return;
  ParamGroupC::copy(other);
  // Only positions that both groups have are copied, and a null on either side skips that
  // position.
  const size_t count = std::min(m_params.size(), group->m_params.size());
  for (size_t i = 0; i < count; ++i) {
    if (m_params[i] == nullptr || group->m_params[i] == nullptr) continue;
    m_params[i]->copy(group->m_params[i]);
    // The parameter belongs here whatever group the counterpart is in.
    m_params[i]->set_owner(this);
  }
}

void FixedParamGroup::restore(EditableC* other) {
  ParamGroupC::restore(other);
  // This copies pointers only, so both groups then hold the same parameter objects.
  m_params = static_cast<FixedParamGroup*>(other)->m_params;
}

int FixedParamGroup::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_GROUP, m_chunk_version);
  ParamGroupC::save(writer);
  int status = writer->end_chunk();
  // Each slot's param_id is used as an index, so a slot whose id was never added is passed over.
  // The status returned is that of the last chunk closed.
  for (int i = 0; i < m_slot_count; ++i) {
    ParamC* param = get_parameter(m_slots[i].param_id);
    if (param == nullptr) continue;
    writer->begin_chunk(m_slots[i].chunk_id, m_chunk_version);
    param->save(writer);
    status = writer->end_chunk();
  }
  return status;
}

int FixedParamGroup::load(ChunkReaderC* reader) {
  // The slots are this group's table: its parameters' chunk ids, all of the group's version.
  return walk_chunks(reader, [this, reader](uint32_t id, uint32_t version) {
    // A chunk of another version is skipped with an ok status, so loading goes on.
    if (version != m_chunk_version) return IO_OK;
    if (id == CHUNK_GROUP) return ParamGroupC::load(reader);
    // The first slot with this chunk id decides. A chunk id that no slot names, or a slot whose
    // parameter is missing, is passed over.
    for (int i = 0; i < m_slot_count; ++i) {
      if (m_slots[i].chunk_id != id) continue;
      ParamC* param = get_parameter(m_slots[i].param_id);
      return param != nullptr ? param->load(reader) : IO_OK;
    }
    return IO_OK;
  });
}

int FixedParamGroup::get_parameter_count() { return static_cast<int>(m_params.size()); }

ParamC* FixedParamGroup::get_parameter(int index) {
  if (index < 0 || index >= static_cast<int>(m_params.size())) return nullptr;
  return m_params[index];
}

int FixedParamGroup::int_at(int id, int time, int fallback) {
  ParamC* param = get_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_INT) return fallback;
  int value = fallback;
  static_cast<IntParamC*>(param)->get_val(time, value);
  return value;
}

float FixedParamGroup::float_at(int id, int time, float fallback) {
  ParamC* param = get_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_FLOAT) return fallback;
  float value = fallback;
  static_cast<FloatParamC*>(param)->get_val(time, value);
  return value;
}

ColorC FixedParamGroup::color_at(int id, int time, const ColorC& fallback) {
  ParamC* param = get_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_COLOR) return fallback;
  ColorC value = fallback;
  static_cast<ColorParamC*>(param)->get_val(time, value);
  return value;
}

Vector2C FixedParamGroup::vector2_at(int id, int time, const Vector2C& fallback) {
  ParamC* param = get_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_VECTOR2) return fallback;
  Vector2C value = fallback;
  static_cast<Vector2ParamC*>(param)->get_val(time, value);
  return value;
}
