/*
 * Reads chunks only from a memory block the caller supplies: a file open is refused, and
 * open_memory passes the block to the base class's open_block.
 */
#include "runtime/mem_chunk_reader.h"

MemChunkReaderC::MemChunkReaderC(ClassRegistryC* factory) : ChunkReaderC(factory) {}

MemChunkReaderC::~MemChunkReaderC() = default;

int MemChunkReaderC::open(const char*, const void*, uint32_t) { return IO_NOT_OPEN; }

int MemChunkReaderC::open_memory(const void* block, uint64_t block_size, const void* magic,
                                 uint32_t magic_length) {
  return open_block(static_cast<const uint8_t*>(block), block_size, magic, magic_length);
}
