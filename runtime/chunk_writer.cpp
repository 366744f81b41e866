/*
 * Fixed-width writers built on the virtual write(): each value is split into bytes, lowest first,
 * and sent as one block.
 */
#include "runtime/chunk_writer.h"

#include <cstring>

int ChunkWriterC::write_u32(uint32_t value) {
  // For 0x11223344 the bytes go out as 44 33 22 11.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return write(bytes, sizeof bytes);
}

int ChunkWriterC::write_i32(int32_t value) { return write_u32(static_cast<uint32_t>(value)); }

int ChunkWriterC::write_u16(uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  return write(bytes, sizeof bytes);
}

int ChunkWriterC::write_u8(uint8_t value) { return write(&value, 1); }

int ChunkWriterC::write_float(float value) {
  uint32_t bits = 0;
  // The float's bit pattern goes out unchanged.
  std::memcpy(&bits, &value, sizeof bits);
  return write_u32(bits);
}
