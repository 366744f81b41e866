/*
 * Saves a colour parameter as the common header plus one value chunk of four floats, red to alpha.
 * set_val clamps each channel to 0..1 before keeping the value and passing it to store_values.
 * Keyed values read back from the colour controller are clamped again, while an unkeyed get_val
 * answers the stored value as it is.
 */
#include "runtime/color_param.h"

#include "runtime/chunk_writer.h"
#include "runtime/key_controller.h"

namespace {

constexpr uint32_t CHUNK_VALUE = 0x6000;

// Clamps to 0..1: -0.5 gives 0 and 1.2 gives 1.
float unit(float value) {
  if (value < 0.0f) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  return value;
}

ColorC clamped(const ColorC& c) { return ColorC(unit(c.r), unit(c.g), unit(c.b), unit(c.a)); }

}  // namespace

ColorParamC::ColorParamC() { m_controller = KeyControllerC::create(CONTROLLER_TYPE_COLOR); }

ColorParamC* ColorParamC::create(ParamGroupC* owner, const char* name, const ColorC& value,
                                 int id, int style, bool animatable) {
  auto* param = new ColorParamC();
  param->init(owner, name, id, style, animatable);
  param->m_value = value;
  return param;
}

CoreObjectC* ColorParamC::create() { return new ColorParamC(); }

EditableC* ColorParamC::create_undo_copy() { return new ColorParamC(this); }

void ColorParamC::copy(EditableC* other) {
  auto* param = static_cast<ColorParamC*>(other);
  copy_base(*param);
  m_value = param->m_value;
  copy_controller(*param);
}

void ColorParamC::restore(EditableC* other) {
  auto* param = static_cast<ColorParamC*>(other);
  restore_base(*param);
  m_value = param->m_value;
  m_controller = param->m_controller;
}

int ColorParamC::save(ChunkWriterC* writer) {
  save_header(writer, true);
  // Version 1 of the value chunk; the save answers only end_chunk's status.
  writer->begin_chunk(CHUNK_VALUE, 1);
  writer->write_float(m_value.r);
  writer->write_float(m_value.g);
  writer->write_float(m_value.b);
  writer->write_float(m_value.a);
  return writer->end_chunk();
}

int ColorParamC::load(ChunkReaderC* reader) {
  // Only the value chunk is read; other ids answer IO_OK and are passed over, and m_value changes
  // only when all four floats were read.
  return load_chunks(reader, true, [this, reader](uint32_t id) {
    if (id != CHUNK_VALUE) return IO_OK;
    float f[4] = {};
    const int status = read_floats(reader, f, 4);
    if (status == IO_OK) m_value = ColorC(f[0], f[1], f[2], f[3]);
    return status;
  });
}

int ColorParamC::get_type() { return PARAM_TYPE_COLOR; }
void ColorParamC::set_increment(float) {}
float ColorParamC::get_increment() { return 1.0f / 256.0f; }

bool ColorParamC::get_min_max(float* min, float* max) {
  for (int i = 0; i < 4; ++i) {
    min[i] = 0.0f;
    max[i] = 1.0f;
  }
  return true;
}

int ColorParamC::set_val(int time, const ColorC& value) {
  m_value = clamped(value);
  const float values[4] = {m_value.r, m_value.g, m_value.b, m_value.a};
  return store_values(time, values);
}

void ColorParamC::get_val(int time, ColorC& out) {
  // With keys, the controller's colour at that time is clamped: (1.5, 0.2, -1, 1) reads as (1,
  // 0.2, 0, 1).
  if (reads_keys()) {
    ColorC value;
    m_controller->get_color(&value, time);
    out = clamped(value);
  } else {
    out = m_value;
  }
}
