#pragma once

#include "runtime/chunk_reader.h"

// Puts the reader back at the chunk depth it had when the guard was made. Every load loop
// holds one, so a nested load that fails half-way (and returns without closing what it
// opened) never leaves the caller reading its later chunks at the wrong level. Once the
// reader's status is sticky, closing does nothing and the guard gives up quietly.
class ChunkDepthGuardC {
 public:
  explicit ChunkDepthGuardC(ChunkReaderC* reader)
      : m_reader(reader), m_depth(reader->chunk_depth()) {}
  ChunkDepthGuardC(const ChunkDepthGuardC&) = delete;
  ChunkDepthGuardC& operator=(const ChunkDepthGuardC&) = delete;
  ~ChunkDepthGuardC() {
    while (m_reader->chunk_depth() > m_depth) {
      if (m_reader->leave_chunk() != IO_OK) break;
    }
  }

 private:
  ChunkReaderC* m_reader;
  int m_depth;
};
