/*
 * Implements the float parameter: its value, range and increment are copied, saved as one value
 * chunk and read back. Reads go to the keyed controller when the parameter reads keys.
 */
#include "runtime/float_param.h"

#include "runtime/chunk_writer.h"
#include "runtime/key_controller.h"

namespace {

constexpr uint32_t CHUNK_VALUE = 0x3000;

}  // namespace

FloatParamC::FloatParamC() { m_controller = KeyControllerC::create(CONTROLLER_TYPE_FLOAT); }

FloatParamC* FloatParamC::create(ParamGroupC* owner, const char* name, float value, int id,
                                 int style, bool animatable, float min, float max,
                                 float increment) {
  auto* param = new FloatParamC();
  param->init(owner, name, id, style, animatable);
  param->m_increment = increment;
  // The range is set before the value so that the value gets clamped. With min 0, max 1 and value
  // 2, the parameter stores 1. With min equal to max, clamping is off and 2 is kept.
  param->set_min_max(min, max);
  param->m_value = param->clamped(value);
  return param;
}

CoreObjectC* FloatParamC::create() { return new FloatParamC(); }

EditableC* FloatParamC::create_undo_copy() { return new FloatParamC(this); }

void FloatParamC::copy_values(const FloatParamC& other) {
  m_value = other.m_value;
  m_min = other.m_min;
  m_max = other.m_max;
  m_increment = other.m_increment;
}

void FloatParamC::copy(EditableC* other) {
  auto* param = static_cast<FloatParamC*>(other);
  copy_base(*param);
  copy_values(*param);
  copy_controller(*param);
}

void FloatParamC::restore(EditableC* other) {
  auto* param = static_cast<FloatParamC*>(other);
  restore_base(*param);
  copy_values(*param);
  // Restore takes the other parameter's controller pointer itself, whereas copy goes through
  // copy_controller.
  m_controller = param->m_controller;
}

int FloatParamC::save(ChunkWriterC* writer) {
  // The value chunk is version 1 and holds value, increment, min and max in that order, and load
  // reads them back in the same order.
  save_header(writer, true);
  writer->begin_chunk(CHUNK_VALUE, 1);
  writer->write_float(m_value);
  writer->write_float(m_increment);
  writer->write_float(m_min);
  writer->write_float(m_max);
  return writer->end_chunk();
}

int FloatParamC::load(ChunkReaderC* reader) {
  return load_chunks(reader, true, [this, reader](uint32_t id) {
    // Chunks other than the value chunk change nothing here and let loading go on.
    if (id != CHUNK_VALUE) return IO_OK;
    float fields[4] = {};
    const int status = read_floats(reader, fields, 4);
    if (status != IO_OK) return status;
    m_value = fields[0];
    m_increment = fields[1];
    m_min = fields[2];
    m_max = fields[3];
    return IO_OK;
  });
}

int FloatParamC::get_type() { return PARAM_TYPE_FLOAT; }
void FloatParamC::set_increment(float increment) { m_increment = increment; }
float FloatParamC::get_increment() { return m_increment; }

bool FloatParamC::get_min_max(float* min, float* max) {
  min[0] = m_min;
  max[0] = m_max;
  return (m_flags & PARAM_CLAMP) != 0;
}

void FloatParamC::set_min_max(float min, float max) {
  m_min = min;
  m_max = max;
  set_clamp(!(min == max));
}

float FloatParamC::get_min() { return m_min; }
float FloatParamC::get_max() { return m_max; }

float FloatParamC::clamped(float value) const {
  if ((m_flags & PARAM_CLAMP) == 0) return value;
  return clamp_to(value, m_min, m_max);
}

int FloatParamC::set_val(int time, const float& value) {
  m_value = clamped(value);
  // The clamped value is passed on as channel 0 of four, and the other three channels are 0.
  const float values[4] = {m_value, 0.0f, 0.0f, 0.0f};
  return store_values(time, values);
}

void FloatParamC::get_val(int time, float& out) {
  if (reads_keys()) {
    float value = 0.0f;
    m_controller->get_float(&value, time);
    // A keyed value is clamped as it is read, the same way set_val clamps the stored value.
    out = clamped(value);
  } else {
    out = m_value;
  }
}
