#pragma once

#include <cstdint>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"

namespace zel {

// Walks a key's stored fields into a chunk writer; the status is that of the last write.
class ChunkFieldWriter {
 public:
  explicit ChunkFieldWriter(ChunkWriterC& writer) : m_writer(writer) {}
  void Value(int32_t v) { m_status = m_writer.write_i32(v); }
  void Value(float v) { m_status = m_writer.write_float(v); }
  void Values(const float* v, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Value(v[i]);
  }
  int Status() const { return m_status; }

 private:
  ChunkWriterC& m_writer;
  int m_status = IO_OK;
};

// Walks a key's stored fields out of a chunk reader; stops reading at the first failure.
class ChunkFieldReader {
 public:
  explicit ChunkFieldReader(ChunkReaderC& reader) : m_reader(reader) {}
  void Value(int32_t& v) {
    if (m_status == IO_OK) m_status = m_reader.read_i32(v);
  }
  void Value(float& v) {
    if (m_status == IO_OK) m_status = m_reader.read_float(v);
  }
  void Values(float* v, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Value(v[i]);
  }
  int Status() const { return m_status; }

 private:
  ChunkReaderC& m_reader;
  int m_status = IO_OK;
};

}  // namespace zel
