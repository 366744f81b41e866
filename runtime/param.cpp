/*
 * Implements the shared parameter base: flag and setting accessors, the copy steps each kind
 * builds on, the header chunk and the write path of animated values. A kind's setter stores its
 * value, then calls store_values, which writes a key only while animated with a controller, then
 * tells the owning group. Only a parameter that is not an undo copy releases its controller.
 */
#include "runtime/param.h"

#include "runtime/chunk_writer.h"
#include "runtime/float_key.h"
#include "runtime/key_controller.h"
#include "runtime/param_group.h"

ParamC::~ParamC() {
  if (!is_undo_copy()) release_object(m_controller);
}

void ParamC::set_flags(uint32_t flags) { m_flags = flags; }
void ParamC::add_flags(uint32_t bits) { m_flags |= bits; }
void ParamC::del_flags(uint32_t bits) { m_flags &= ~bits; }
void ParamC::toggle_flags(uint32_t bits) { m_flags ^= bits; }
uint32_t ParamC::get_flags() { return m_flags; }

// Zero or below becomes 1, so set_int_setting(-5) stores 1; load_header assigns the read value
// directly and skips this rule.
void ParamC::set_int_setting(int value) { m_int_setting = value <= 0 ? 1 : value; }
int ParamC::get_int_setting() { return m_int_setting; }

void ParamC::set_name(const char* name) { m_name = name != nullptr ? name : ""; }
const char* ParamC::get_name() { return m_name.c_str(); }

void ParamC::set_controller(KeyControllerC* controller) {
  if (controller == m_controller) return;
  // The constructor made a controller of its own; an undo copy only shares its source's.
  if (!is_undo_copy()) release_object(m_controller);
  m_controller = controller;
}

KeyControllerC* ParamC::get_controller() { return m_controller; }

void ParamC::set_id(int id) { m_id = id; }
int ParamC::get_id() { return m_id; }
void ParamC::set_style(int style) { m_style = style; }
int ParamC::get_style() { return m_style; }
void ParamC::set_owner(ParamGroupC* owner) { m_owner = owner; }
ParamGroupC* ParamC::get_owner() { return m_owner; }

void ParamC::init(ParamGroupC* owner, const char* name, int id, int style, bool animatable) {
  set_owner(owner);
  set_name(name);
  set_id(id);
  set_style(style);
  if (animatable) add_flags(PARAM_ANIMATABLE);
}

void ParamC::copy_base(const ParamC& other) {
  m_id = other.m_id;
  m_style = other.m_style;
  m_flags = other.m_flags;
  m_int_setting = other.m_int_setting;
  m_name = other.m_name;
}

void ParamC::restore_base(const ParamC& other) {
  copy_base(other);
  m_owner = other.m_owner;
}

void ParamC::copy_controller(const ParamC& other) {
  // Keys are copied into the existing controller rather than swapping pointers, so each parameter
  // keeps the controller it owns; with either null nothing changes.
  if (m_controller != nullptr && other.m_controller != nullptr) {
    m_controller->copy(other.m_controller);
  }
}

void ParamC::set_clamp(bool clamp) {
  if (clamp) {
    m_flags |= PARAM_CLAMP;
  } else {
    m_flags &= ~PARAM_CLAMP;
  }
}

int ParamC::store_values(int time, const float* values) {
  if (writes_keys()) write_key(time, values);
  return notify_owner(time);
}

int ParamC::read_floats(ChunkReaderC* reader, float* out, int count) {
  int status = IO_OK;
  // Status is checked before each read, so with count 3 and a failure on the second read out[2]
  // stays untouched and that failure is returned.
  for (int i = 0; status == IO_OK && i < count; ++i) status = reader->read_float(out[i]);
  return status;
}

int ParamC::save_header(ChunkWriterC* writer, bool with_controller) {
  writer->begin_chunk(0x1000, 1);
  writer->write_u32(m_flags);
  writer->write_i32(m_int_setting);
  if (with_controller && m_controller != nullptr) m_controller->save(writer);
  return writer->end_chunk();
}

int ParamC::load_header(ChunkReaderC* reader, bool with_controller) {
  uint32_t flags = 0;
  int32_t int_setting = 0;
  int status = reader->read_u32(flags);
  if (status == IO_OK) status = reader->read_i32(int_setting);
  // The fields change only after both reads succeed, so a failure keeps the old flags and setting.
  if (status != IO_OK) return status;
  m_flags = flags;
  m_int_setting = int_setting;
  if (with_controller && m_controller != nullptr) status = m_controller->load(reader);
  return status;
}

int ParamC::notify_owner(int time) {
  return m_owner != nullptr ? m_owner->notify_parent(m_id, time) : 0;
}

bool ParamC::reads_keys() const {
  // Animated with zero keys reads the plain stored value, while writes_keys still sends writes to
  // the controller, so the first write creates the first key.
  return (m_flags & PARAM_ANIMATED) != 0 && m_controller != nullptr &&
         m_controller->get_key_count() > 0;
}

bool ParamC::writes_keys() const {
  return (m_flags & PARAM_ANIMATED) != 0 && m_controller != nullptr;
}

void ParamC::write_key(int time, const float* values) {
  if (m_controller == nullptr) return;
  KeyC* key = m_controller->get_key_at_time(time);
  // The record held before is put back after the edit, so the key and controller log this change
  // under the parameter's record only.
  UndoC* previous_controller_undo = m_controller->begin_undo(m_undo);
  if (key == nullptr) key = m_controller->add_key_at_time(time);
  // A key of another kind (a controller whose stored type says file) takes no values.
  if (FloatKeyC* float_key = FloatKeyC::cast(key)) {
    UndoC* previous_key_undo = float_key->begin_undo(m_undo);
    float_key->set_values(values);
    float_key->set_undo(previous_key_undo);
  }
  m_controller->prepare();
  m_controller->set_undo(previous_controller_undo);
}
