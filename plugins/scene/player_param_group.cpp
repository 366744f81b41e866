/*
 * Holds the four parameters by id and releases them unless the group is an undo copy. It copies
 * and restores them for undo, and saves and loads them as chunks: the group's own part first, then
 * one chunk per slot in the derived group's table order. The typed readers return a fallback
 * whenever the id is out of range or the parameter has another type.
 */
#include "plugins/scene/player_param_group.h"

#include "runtime/chunk_depth_guard.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/param.h"
#include "runtime/vector2_param.h"

namespace {

constexpr uint32_t CHUNK_GROUP = 0x1000;
// Load skips any chunk with another version.
constexpr uint32_t CHUNK_VERSION = 1;

}  // namespace

PlayerParamGroup::PlayerParamGroup(EffectC* parent, const ChunkSlot* slots)
    : ParamGroupC(parent, 0), m_slots(slots) {}

PlayerParamGroup::PlayerParamGroup(PlayerParamGroup* source, const ChunkSlot* slots)
    : ParamGroupC(source), m_slots(slots) {}

PlayerParamGroup::~PlayerParamGroup() {
  if (is_undo_copy()) return;
  for (ParamC* param : m_params) {
    release_object(param);
  }
}

// Ids outside 0..3 are ignored. A normal group releases the parameter it replaces.
void PlayerParamGroup::set_parameter(int id, ParamC* param) {
  if (id < 0 || id >= PARAMETER_COUNT) return;
  if (!is_undo_copy()) release_object(m_params[id]);
  m_params[id] = param;
}

// Values flow into this group's own parameter objects. A slot that is empty on either side is
// skipped.
void PlayerParamGroup::copy(EditableC* other) {
  auto* group = static_cast<PlayerParamGroup*>(other);
  if (group == this) return;
  ParamGroupC::copy(other);
  for (int i = 0; i < PARAMETER_COUNT; ++i) {
    if (m_params[i] == nullptr || group->m_params[i] == nullptr) continue;
    m_params[i]->copy(group->m_params[i]);
    // The parameter belongs here whatever group the counterpart is in.
    m_params[i]->set_owner(this);
  }
}

void PlayerParamGroup::restore(EditableC* other) {
  auto* group = static_cast<PlayerParamGroup*>(other);
  if (group == this) return;
  ParamGroupC::restore(other);
  // Each slot is pointed at the other group's parameter, and nothing is released here.
  for (int i = 0; i < PARAMETER_COUNT; ++i) m_params[i] = group->m_params[i];
}

// Example for Attributes: chunks go out as 0x1000, 0x2000, 0x4000, 0x7000, 0x5000, following the
// table rather than id order. The status returned is the last end_chunk's.
int PlayerParamGroup::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_GROUP, CHUNK_VERSION);
  ParamGroupC::save(writer);
  int status = writer->end_chunk();
  for (int i = 0; i < PARAMETER_COUNT; ++i) {
    ParamC* param = get_parameter(m_slots[i].param_id);
    if (param == nullptr) continue;
    writer->begin_chunk(m_slots[i].chunk_id, CHUNK_VERSION);
    param->save(writer);
    status = writer->end_chunk();
  }
  return status;
}

int PlayerParamGroup::load(ChunkReaderC* reader) {
  ChunkDepthGuardC depth_guard(reader);
  int status;
  // Reads until open_chunk stops answering IO_OK, then returns that code.
  while ((status = reader->open_chunk()) == IO_OK) {
    int result = IO_OK;
    if (reader->get_chunk_version() == CHUNK_VERSION) {
      const uint32_t id = reader->get_chunk_id();
      if (id == CHUNK_GROUP) {
        result = ParamGroupC::load(reader);
      } else {
        for (int i = 0; i < PARAMETER_COUNT; ++i) {
          // Example: chunk 0x5000 in the Attributes group matches slot 3 and loads Override State.
          // An id that no slot has, or a slot whose parameter is missing, leaves result at IO_OK,
          // so the chunk is skipped.
          if (m_slots[i].chunk_id != id) continue;
          if (ParamC* param = get_parameter(m_slots[i].param_id)) result = param->load(reader);
          break;
        }
      }
    }
    // Any other error returns at once, with the chunk still open.
    if (result != IO_OK && result != IO_END) return result;
    reader->close_chunk();
  }
  return status;
}

int PlayerParamGroup::get_parameter_count() { return PARAMETER_COUNT; }

ParamC* PlayerParamGroup::get_parameter(int index) {
  if (index < 0 || index >= PARAMETER_COUNT) return nullptr;
  return m_params[index];
}

// value starts at fallback, so the fallback also stands if get_val leaves it unwritten.
int PlayerParamGroup::int_at(int id, int time, int fallback) {
  ParamC* param = get_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_INT) return fallback;
  int value = fallback;
  static_cast<IntParamC*>(param)->get_val(time, value);
  return value;
}

float PlayerParamGroup::float_at(int id, int time, float fallback) {
  ParamC* param = get_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_FLOAT) return fallback;
  float value = fallback;
  static_cast<FloatParamC*>(param)->get_val(time, value);
  return value;
}

Vector2C PlayerParamGroup::vector2_at(int id, int time, const Vector2C& fallback) {
  ParamC* param = get_parameter(id);
  if (param == nullptr || param->get_type() != PARAM_TYPE_VECTOR2) return fallback;
  Vector2C value = fallback;
  static_cast<Vector2ParamC*>(param)->get_val(time, value);
  return value;
}
