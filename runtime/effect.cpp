/*
 * Implements the part every effect shares: name, flags, parent layer and an owned time segment,
 * with copying, undo restoring and serialization of that part. copy duplicates the segment's
 * contents into the object's own segment, while restore shares the source's segment pointer. That
 * is why only a non-undo object releases the segment.
 */
#include "runtime/effect.h"

#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/time_segment.h"

namespace {

constexpr uint32_t NAME_LIMIT = 255;

}  // namespace

EffectC::EffectC() : m_time_segment(new TimeSegmentC()) {}

EffectC::EffectC(EffectC* source) : EditableC(source) {}

EffectC::~EffectC() {
  if (!is_undo_copy()) release_object(m_time_segment);
}

void EffectC::copy(EditableC* other) {
  auto* effect = static_cast<EffectC*>(other);
  m_name = effect->m_name;
  m_flags = effect->m_flags;
  m_parent = effect->m_parent;
  // An undo copy has no segment of its own, so copying into it leaves the segment untouched.
  if (m_time_segment != nullptr && effect->m_time_segment != nullptr) {
    m_time_segment->copy(effect->m_time_segment);
  }
}

void EffectC::restore(EditableC* other) {
  auto* effect = static_cast<EffectC*>(other);
  m_name = effect->m_name;
  m_flags = effect->m_flags;
  m_parent = effect->m_parent;
  m_time_segment = effect->m_time_segment;
}

int EffectC::save(ChunkWriterC* writer) {
  // Names longer than 255 bytes are cut, so a stored name fits load's 256-byte buffer with its
  // terminator. This write's status is not kept.
  writer->write_string(m_name.substr(0, NAME_LIMIT).c_str());
  int status = writer->write_u32(m_flags);
  if (m_time_segment != nullptr) status = m_time_segment->save(writer);
  return status;
}

int EffectC::load(ChunkReaderC* reader) {
  char name[NAME_LIMIT + 1] = {};
  if (reader->read_string(name, sizeof(name)) == IO_OK) m_name = name;
  uint32_t flags = 0;
  // A failed read keeps the current flags instead of zeroing them.
  if (reader->read_u32(flags) == IO_OK) m_flags = flags;
  if (m_time_segment != nullptr) m_time_segment->load(reader);
  return IO_OK;
}

void EffectC::set_name(const char* name) { m_name = name != nullptr ? name : ""; }
const char* EffectC::get_name() { return m_name.c_str(); }
void EffectC::set_flags(uint32_t flags) { m_flags = flags; }
void EffectC::add_flags(uint32_t bits) { m_flags |= bits; }
void EffectC::del_flags(uint32_t bits) { m_flags &= ~bits; }
void EffectC::toggle_flags(uint32_t bits) { m_flags ^= bits; }
uint32_t EffectC::get_flags() { return m_flags; }
TimeSegmentC* EffectC::get_time_segment() { return m_time_segment; }
SuperClassIdC EffectC::get_super_class_id() { return SUPERCLASS_EFFECT; }
int EffectC::update_notify(int, int, int) { return 0; }
