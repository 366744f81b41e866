/*
 * Implements a parameter group over a vector of owned parameter pointers. save writes a group
 * chunk, then one chunk per parameter keyed by 0x2000 plus its id; load matches chunks back to
 * parameters the group already has by that key and creates none. Undo copies share their source's
 * pointers and never release them.
 */
#include "runtime/param_list_group.h"

#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/param.h"

namespace {

constexpr uint32_t CHUNK_GROUP = 0x1000;
constexpr uint32_t CHUNK_FIRST_PARAM = 0x2000;
constexpr size_t TYPICAL_PARAMETER_COUNT = 8;

}  // namespace

ParamListGroupC::~ParamListGroupC() {
  if (!is_undo_copy()) release_parameters();
}

void ParamListGroupC::release_parameters() {
  for (ParamC* param : m_params) param->release();
  m_params.clear();
}

ParamListGroupC* ParamListGroupC::create(EffectC* parent, const char* name, int id) {
  auto* group = new ParamListGroupC(parent, id);
  group->set_name(name);
  return group;
}

CoreObjectC* ParamListGroupC::create() { return new ParamListGroupC(); }

EditableC* ParamListGroupC::create_undo_copy() { return new ParamListGroupC(this); }

void ParamListGroupC::copy(EditableC* other) {
  auto* group = static_cast<ParamListGroupC*>(other);
  // Self-copy returns early; otherwise releasing below would free the very list about to be
  // cloned.
  if (group == this) return;
  ParamGroupC::copy(other);
  // An undo copy does not own its pointers and only forgets them; an owning group releases them
  // before taking clones.
  if (is_undo_copy()) {
    m_params.clear();
  } else {
    release_parameters();
  }
  for (ParamC* param : group->m_params) {
    auto* clone = static_cast<ParamC*>(param->clone());
    // A parameter whose clone is null is left out, so the copy can hold fewer parameters than the
    // source.
    if (clone == nullptr) continue;
    // The copy's parameters tell this group of their changes, not the source group.
    clone->set_owner(this);
    m_params.push_back(clone);
  }
}

void ParamListGroupC::restore(EditableC* other) {
  ParamGroupC::restore(other);
  m_params = static_cast<ParamListGroupC*>(other)->m_params;
}

int ParamListGroupC::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_GROUP, 1);
  ParamGroupC::save(writer);
  writer->end_chunk();
  for (ParamC* param : m_params) {
    // Id 3 gives chunk 0x2003; two parameters sharing an id give two chunks with one id, and load
    // fills only the first match both times.
    writer->begin_chunk(CHUNK_FIRST_PARAM + static_cast<uint32_t>(param->get_id()), 1);
    writer->write_u32(static_cast<uint32_t>(param->get_type()));
    param->save(writer);
    writer->end_chunk();
  }
  return IO_OK;
}

int ParamListGroupC::load(ChunkReaderC* reader) {
  // A parameter's chunk id follows its id; its version is not looked at.
  return walk_chunks(reader, [this, reader](uint32_t id, uint32_t version) {
    if (id == CHUNK_GROUP) return version == 1 ? ParamGroupC::load(reader) : IO_OK;
    if (id < CHUNK_FIRST_PARAM) return IO_OK;
    for (ParamC* param : m_params) {
      if (CHUNK_FIRST_PARAM + static_cast<uint32_t>(param->get_id()) != id) continue;
      uint32_t type = 0;
      int result = reader->read_u32(type);
      // On a type mismatch the parameter is not read and IO_OK is returned.
      if (result == IO_OK && type == static_cast<uint32_t>(param->get_type())) {
        result = param->load(reader);
      }
      return result;
    }
    return IO_OK;
  });
}

int ParamListGroupC::get_parameter_count() { return static_cast<int>(m_params.size()); }

ParamC* ParamListGroupC::get_parameter(int index) {
  if (index < 0 || index >= static_cast<int>(m_params.size())) return nullptr;
  return m_params[index];
}

void ParamListGroupC::add_parameter(ParamC* param) {
  if (param == nullptr) return;
  // Effects make their groups by adding parameters one by one, tens of thousands of times
  // in a loaded document: room for a typical group at once spares the list its growing steps.
  if (m_params.capacity() == 0) m_params.reserve(TYPICAL_PARAMETER_COUNT);
  m_params.push_back(param);
}

void ParamListGroupC::remove_parameter(int index) {
  if (index < 0 || index >= static_cast<int>(m_params.size())) return;
  m_params.erase(m_params.begin() + index);
}

ParamC* ParamListGroupC::find_parameter(int id) {
  for (ParamC* param : m_params) {
    if (param->get_id() == id) return param;
  }
  return nullptr;
}
