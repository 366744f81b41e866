#pragma once

#include <cstdint>
#include <vector>

#include "runtime/chunk_writer.h"

// Writes a document into a growing memory buffer.
class MemChunkWriterC : public ChunkWriterC {
 public:
  MemChunkWriterC() = default;
  ~MemChunkWriterC() override = default;

  // A memory writer writes no files: IO_NOT_OPEN.
  int open(const char* path, const void* magic, uint32_t magic_length) override;
  int close() override;
  int begin_chunk(uint32_t id, uint32_t version) override;
  int end_chunk() override;
  int write(const void* source, uint32_t byte_count) override;
  int write_string(const char* text) override;

  // Starts a new document with the magic (length 0 for none).
  virtual int open_memory(const void* magic, uint32_t magic_length);

  // The bytes written so far; valid until the next write.
  const std::vector<uint8_t>& get_bytes() const { return m_bytes; }

 private:
  bool m_open = false;
  int m_status = IO_OK;
  std::vector<uint8_t> m_bytes;
  std::vector<uint64_t> m_chunk_starts;
};
