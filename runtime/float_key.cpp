#include "runtime/float_key.h"

#include <algorithm>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"

namespace {

int kept_channel_count(int channel_count) {
  return std::clamp(channel_count, 0, FloatKeyC::MAX_CHANNELS);
}

}  // namespace

FloatKeyC::FloatKeyC() : KeyC(Kind::float_key, KEY_LINEAR) {}

FloatKeyC::FloatKeyC(int channel_count)
    : KeyC(Kind::float_key, KEY_LINEAR), m_channels(kept_channel_count(channel_count)) {}

FloatKeyC::FloatKeyC(FloatKeyC* source) : KeyC(Kind::float_key, KEY_LINEAR, source) {}

FloatKeyC* FloatKeyC::create(int channel_count) { return new FloatKeyC(channel_count); }

CoreObjectC* FloatKeyC::create() { return new FloatKeyC(); }

EditableC* FloatKeyC::create_undo_copy() { return new FloatKeyC(this); }

void FloatKeyC::copy_from(const FloatKeyC& other) {
  m_time = other.m_time;
  m_flags = other.m_flags;
  m_channels = other.m_channels;
  std::copy(other.m_values, other.m_values + MAX_CHANNELS, m_values);
  std::copy(other.m_in, other.m_in + MAX_CHANNELS, m_in);
  std::copy(other.m_out, other.m_out + MAX_CHANNELS, m_out);
  m_ease_in = other.m_ease_in;
  m_ease_out = other.m_ease_out;
  m_tension = other.m_tension;
  m_continuity = other.m_continuity;
  m_bias = other.m_bias;
}

void FloatKeyC::copy(EditableC* other) { copy_from(*static_cast<FloatKeyC*>(other)); }

void FloatKeyC::restore(EditableC* other) { copy_from(*static_cast<FloatKeyC*>(other)); }

int FloatKeyC::save(ChunkWriterC* writer) {
  writer->write_u8(2);
  writer->write_u8(static_cast<uint8_t>(m_channels));
  for (int i = 0; i < m_channels; ++i) writer->write_float(m_values[i]);
  writer->write_i32(m_time);
  writer->write_u8(static_cast<uint8_t>(m_flags & ~KEY_TRANSIENT));
  writer->write_float(m_ease_in);
  writer->write_float(m_ease_out);
  writer->write_float(m_tension);
  writer->write_float(m_continuity);
  return writer->write_float(m_bias);
}

int FloatKeyC::load(ChunkReaderC* reader) {
  uint8_t version = 0;
  int status = reader->read_u8(version);
  if (status != IO_OK || version > 2) return status;
  uint8_t channel_count = 0;
  status = reader->read_u8(channel_count);
  if (status != IO_OK) return status;
  // The key was made with its controller's channel count; a record with another count
  // does not belong to this controller (and could not fit a key of at most four).
  if (channel_count != m_channels) return IO_READ_ERROR;
  float values[MAX_CHANNELS] = {};
  for (int i = 0; status == IO_OK && i < channel_count; ++i) status = reader->read_float(values[i]);
  int32_t time = 0;
  uint8_t flags = 0;
  float shape[5] = {};
  if (status == IO_OK) status = reader->read_i32(time);
  if (status == IO_OK) status = reader->read_u8(flags);
  for (int i = 0; status == IO_OK && i < 5; ++i) status = reader->read_float(shape[i]);
  if (status != IO_OK) return status;
  std::copy(values, values + MAX_CHANNELS, m_values);
  std::fill(m_in, m_in + MAX_CHANNELS, 0.0f);
  std::fill(m_out, m_out + MAX_CHANNELS, 0.0f);
  m_time = time;
  m_flags = flags;
  m_ease_in = shape[0];
  m_ease_out = shape[1];
  m_tension = shape[2];
  m_continuity = shape[3];
  m_bias = shape[4];
  return IO_OK;
}

float FloatKeyC::get_ease_in() { return m_ease_in; }
float FloatKeyC::get_ease_out() { return m_ease_out; }
float FloatKeyC::get_tension() { return m_tension; }
float FloatKeyC::get_continuity() { return m_continuity; }
float FloatKeyC::get_bias() { return m_bias; }
void FloatKeyC::set_ease_in(float value) { m_ease_in = value; }
void FloatKeyC::set_ease_out(float value) { m_ease_out = value; }
void FloatKeyC::set_tension(float value) { m_tension = value; }
void FloatKeyC::set_continuity(float value) { m_continuity = value; }
void FloatKeyC::set_bias(float value) { m_bias = value; }

void FloatKeyC::get_values(float* out) { std::copy(m_values, m_values + m_channels, out); }
void FloatKeyC::set_values(const float* values) { std::copy(values, values + m_channels, m_values); }
void FloatKeyC::get_in_tangents(float* out) { std::copy(m_in, m_in + m_channels, out); }
void FloatKeyC::set_in_tangents(const float* values) { std::copy(values, values + m_channels, m_in); }
void FloatKeyC::get_out_tangents(float* out) { std::copy(m_out, m_out + m_channels, out); }
void FloatKeyC::set_out_tangents(const float* values) {
  std::copy(values, values + m_channels, m_out);
}
