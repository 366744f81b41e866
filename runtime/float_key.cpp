/*
 * Implements the numeric key: its channel values, tangents and five shape values are copied,
 * stored in a fixed binary record and read back. Keys are made either on the heap or, through the
 * private constructor, in a FloatKeyBlockC slot. Release tells the two apart by m_block and gives
 * a block key's memory back to its block. Loading reads the whole record in one call and decodes
 * it in place; it takes the stored channel count and zeroes the tangents and any unused channels.
 */
#include "runtime/float_key.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/float_key_block.h"

namespace {

int kept_channel_count(int channel_count) {
  // Counts outside the arrays are pulled into range, so 7 becomes 4 and -1 becomes 0.
  return std::clamp(channel_count, 0, FloatKeyC::MAX_CHANNELS);
}

}  // namespace

FloatKeyC::FloatKeyC() : KeyC(Kind::float_key, KEY_LINEAR) {}

FloatKeyC::FloatKeyC(int channel_count)
    : KeyC(Kind::float_key, KEY_LINEAR), m_channels(kept_channel_count(channel_count)) {}

FloatKeyC::FloatKeyC(FloatKeyC* source) : KeyC(Kind::float_key, KEY_LINEAR, source) {}

FloatKeyC* FloatKeyC::create(int channel_count) { return new FloatKeyC(channel_count); }

CoreObjectC* FloatKeyC::create() { return new FloatKeyC(); }

void FloatKeyC::release() {
  // The block pointer is read before the destructor runs, because the key's fields are gone
  // afterwards. The key is then destroyed in place, and the block drops one reference instead of
  // the memory going back to the heap.
  FloatKeyBlockC* block = m_block;
  if (block == nullptr) {
    KeyC::release();
    return;
  }
  this->~FloatKeyC();
  block->drop();
}

// The copy is made with new and has no block, so its release takes the KeyC path.
EditableC* FloatKeyC::create_undo_copy() { return new FloatKeyC(this); }

// All four slots of each array are copied whatever the channel count. m_block is not copied, so a
// key keeps its own storage while taking another key's values.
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
  // KEY_TRANSIENT is cleared before writing, so it is never stored.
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
  // The record's own count wins over the one the key was made with: the controller reads
  // the channels a key has and zeros for the rest. Only a count no key can hold is broken.
  if (channel_count < 1 || channel_count > MAX_CHANNELS) return IO_READ_ERROR;

  // The rest of the record in one read (a document holds hundreds of thousands of keys),
  // then decoded field by field: n values, i32 time, byte flags, five shape values.
  constexpr uint32_t TAIL_SIZE = 4 + 1 + 5 * 4;
  uint8_t record[MAX_CHANNELS * 4 + TAIL_SIZE];
  // Three channels read 3 * 4 + 25 = 37 bytes, and four channels read 41, the size of record.
  const uint8_t* field = reader->read_record(record, channel_count * 4u + TAIL_SIZE, status);
  if (field == nullptr) return status;
  // Each float is decoded from four bytes and its bits are copied into a float, and the cursor
  // moves past them.
  auto next_float = [&field] {
    const uint32_t bits = ChunkReaderC::decode_u32(field);
    field += 4;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };
  m_channels = channel_count;
  for (int i = 0; i < MAX_CHANNELS; ++i) m_values[i] = i < channel_count ? next_float() : 0.0f;
  // The record holds no tangents, so a loaded key starts with all of them at 0.
  std::fill(m_in, m_in + MAX_CHANNELS, 0.0f);
  std::fill(m_out, m_out + MAX_CHANNELS, 0.0f);
  m_time = static_cast<int32_t>(ChunkReaderC::decode_u32(field));
  // The flags byte follows the four time bytes, and the cursor then moves past both.
  m_flags = field[4];
  field += 5;
  m_ease_in = next_float();
  m_ease_out = next_float();
  m_tension = next_float();
  m_continuity = next_float();
  m_bias = next_float();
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
