#pragma once

#include <cstdint>

#include "runtime/chunk_reader.h"

// Writes the chunk layout that ChunkReaderC reads: a magic, then chunks of {u32 id,
// u32 version, u32 size} and data, little-endian; a chunk's size is filled in when it
// ends. The player never saves; savers, tests and tools do. A failed write makes
// IO_WRITE_ERROR sticky.
//
// The order of the virtual operations is part of the module interface.
class ChunkWriterC {
 public:
  ChunkWriterC() = default;
  ChunkWriterC(const ChunkWriterC&) = delete;
  ChunkWriterC& operator=(const ChunkWriterC&) = delete;
  virtual ~ChunkWriterC() = default;

  virtual int open(const char* path, const void* magic, uint32_t magic_length) = 0;
  // Ends every chunk still open and finishes the output.
  virtual int close() = 0;
  virtual int begin_chunk(uint32_t id, uint32_t version) = 0;
  virtual int end_chunk() = 0;
  virtual int write(const void* source, uint32_t byte_count) = 0;
  // A u16 length and the bytes; null writes an empty text. The saver cuts the text to
  // its format's limit first; a text beyond 65535 bytes is a write error.
  virtual int write_string(const char* text) = 0;

  // Fixed-width little-endian fields through write(); each returns write()'s status.
  int write_u32(uint32_t value);
  int write_i32(int32_t value);
  int write_u16(uint16_t value);
  int write_u8(uint8_t value);
  int write_float(float value);
};
