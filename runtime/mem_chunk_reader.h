#pragma once

#include "runtime/chunk_reader.h"

// Reads the same chunk layout from a memory block that stays owned by the caller.
class MemChunkReaderC : public ChunkReaderC {
 public:
  explicit MemChunkReaderC(ClassRegistryC* factory);
  ~MemChunkReaderC() override;

  // A memory reader reads no files: IO_NOT_OPEN.
  int open(const char* path, const void* magic, uint32_t magic_length) override;

  virtual int open_memory(const void* block, uint64_t block_size, const void* magic,
                          uint32_t magic_length);
};
