#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/chunk_depth_guard.h"
#include "runtime/chunk_reader.h"

// How a load reads the chunks inside the chunk it stands in. A class lists the chunks it
// reads in a small table (ChunkReadC) and hands it to load_chunk_table; a class whose chunk
// ids come from its contents (parameter slots, parameter ids) hands walk_chunks a function
// instead. Either way a chunk that nothing reads is passed over, and so is an id stored
// with another version than the one read: later layouts stay readable by this one.

// One chunk a class reads: its id, the version whose layout read knows, and read, which
// reads the body into the object. read answers IO_OK (or IO_END) to go on with the next
// chunk; any other status ends the load with that status.
template <typename T>
struct ChunkReadC {
  uint32_t id;
  uint32_t version;
  int (*read)(T& object, ChunkReaderC* reader);
};

// Opens each chunk in turn and calls read_chunk(id, version) on it, then closes it. Stops at
// the first read_chunk that answers neither IO_OK nor IO_END, answering that status with the
// chunk left open (the depth guard puts the reader back at its level). Otherwise answers what
// ended the walk: IO_END at the normal end, or the reader's error. When stopped_by_read is
// given, it tells the two apart: whether a read_chunk's status ended the walk.
template <typename ReadChunk>
int walk_chunks(ChunkReaderC* reader, ReadChunk read_chunk, bool* stopped_by_read = nullptr) {
  ChunkDepthGuardC depth_guard(reader);
  if (stopped_by_read != nullptr) *stopped_by_read = false;
  int status;
  while ((status = reader->enter_chunk()) == IO_OK) {
    const int result = read_chunk(reader->chunk_id(), reader->chunk_version());
    if (result != IO_OK && result != IO_END) {
      if (stopped_by_read != nullptr) *stopped_by_read = true;
      return result;
    }
    reader->leave_chunk();
  }
  return status;
}

// walk_chunks with the table's reader of each chunk whose id and version an entry names.
template <typename T, std::size_t N>
int load_chunk_table(ChunkReaderC* reader, T& object, const ChunkReadC<T> (&table)[N],
                     bool* stopped_by_read = nullptr) {
  return walk_chunks(
      reader,
      [reader, &object, &table](uint32_t id, uint32_t version) {
        for (const ChunkReadC<T>& entry : table) {
          if (entry.id == id && entry.version == version) return entry.read(object, reader);
        }
        return IO_OK;
      },
      stopped_by_read);
}

// The end of the chunk list is how a load ends well: IO_OK for IO_END, any other status as
// it is.
constexpr int ended_well(int walk_status) { return walk_status == IO_END ? IO_OK : walk_status; }
