#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "runtime/chunk_writer.h"

// Writes a document into a file; each chunk's size is patched in place when it ends.
class FileChunkWriterC : public ChunkWriterC {
 public:
  FileChunkWriterC() = default;
  // Closes the file when still open.
  ~FileChunkWriterC() override;

  // Creates or truncates the file and writes the magic.
  int open(const char* path, const void* magic, uint32_t magic_length) override;
  int close() override;
  int begin_chunk(uint32_t id, uint32_t version) override;
  int end_chunk() override;
  int write(const void* source, uint32_t byte_count) override;
  int write_string(const char* text) override;

 private:
  std::FILE* m_file = nullptr;
  int m_status = IO_OK;
  int64_t m_position = 0;
  std::vector<int64_t> m_chunk_starts;
};
