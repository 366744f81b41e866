/*
 * Implements the group base, which holds a name, flags, an id and the parent effect, and passes
 * parameter changes upward with the group's id added. copy leaves the parent alone so a copy stays
 * with its holder; restore brings it back.
 */
#include "runtime/param_group.h"

#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/effect.h"

namespace {

constexpr uint32_t NAME_LIMIT = 255;

}  // namespace

void ParamGroupC::copy(EditableC* other) {
  auto* group = static_cast<ParamGroupC*>(other);
  m_name = group->m_name;
  m_flags = group->m_flags;
  m_id = group->m_id;
}

void ParamGroupC::restore(EditableC* other) {
  auto* group = static_cast<ParamGroupC*>(other);
  m_name = group->m_name;
  m_flags = group->m_flags;
  m_id = group->m_id;
  m_parent = group->m_parent;
}

int ParamGroupC::save(ChunkWriterC* writer) {
  // Longer names are cut to 255 bytes, which fits load's 256-byte buffer with its terminator.
  writer->write_string(m_name.substr(0, NAME_LIMIT).c_str());
  return writer->write_u32(m_flags);
}

int ParamGroupC::load(ChunkReaderC* reader) {
  char name[NAME_LIMIT + 1] = {};
  // Each field is replaced only on a successful read; otherwise the current name or flags stay.
  if (reader->read_string(name, sizeof(name)) == IO_OK) m_name = name;
  uint32_t flags = 0;
  if (reader->read_u32(flags) == IO_OK) m_flags = flags;
  return IO_OK;
}

const char* ParamGroupC::get_name() { return m_name.c_str(); }
void ParamGroupC::set_name(const char* name) { m_name = name != nullptr ? name : ""; }

int ParamGroupC::notify_parent(int param_id, int time) {
  return m_parent != nullptr ? m_parent->update_notify(m_id, param_id, time) : 0;
}

int ParamGroupC::get_id() { return m_id; }
void ParamGroupC::set_id(int id) { m_id = id; }
EffectC* ParamGroupC::get_parent() { return m_parent; }
void ParamGroupC::set_flags(uint32_t flags) { m_flags = flags; }
void ParamGroupC::add_flags(uint32_t bits) { m_flags |= bits; }
void ParamGroupC::del_flags(uint32_t bits) { m_flags &= ~bits; }
void ParamGroupC::toggle_flags(uint32_t bits) { m_flags ^= bits; }
uint32_t ParamGroupC::get_flags() { return m_flags; }
