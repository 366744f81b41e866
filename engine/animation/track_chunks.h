#pragma once

#include <cstdint>

#include "engine/foundation/scene_stream.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"

namespace zel {

// The stored forms the key tracks share. As chunks: chunk 0x1000 (version 1) holds the type and
// the before and after modes, a byte each; chunk 0x2000 (version 1) holds the key count and the
// keys. Other chunks and versions are passed over. In a scene stream: the same three bytes and
// the key count (i32), then the keys.
class TrackChunks {
 public:
  static constexpr uint32_t HEADER_CHUNK = 0x1000;
  static constexpr uint32_t KEYS_CHUNK = 0x2000;
  // Bytes of the scene-stream form ahead of the keys.
  static constexpr int32_t STREAM_HEADER_SIZE = 7;

  // The header chunk, then the keys chunk opened with the count; `save_keys` writes the keys
  // and answers the last status.
  template <class SaveKeys>
  static int Save(ChunkWriterC& writer, int32_t type, int32_t before, int32_t after,
                  uint32_t count, SaveKeys save_keys) {
    writer.begin_chunk(HEADER_CHUNK, 1);
    writer.write_u8(static_cast<uint8_t>(type));
    writer.write_u8(static_cast<uint8_t>(before));
    writer.write_u8(static_cast<uint8_t>(after));
    writer.end_chunk();
    writer.begin_chunk(KEYS_CHUNK, 1);
    int status = writer.write_u32(count);
    status = save_keys(status);
    writer.end_chunk();
    return status;
  }

  // Reads the chunks to the end of the list: the header into the three fields (kept when its
  // read fails), the keys chunk through `load_keys` (the reader at the count). IO_OK at the
  // end of the list, otherwise the first failing status.
  template <class LoadKeys>
  static int Load(ChunkReaderC& reader, int32_t& type, int32_t& before, int32_t& after,
                  LoadKeys load_keys) {
    return ended_well(walk_chunks(&reader, [&](uint32_t id, uint32_t version) {
      if (version != 1) return IO_OK;
      if (id == HEADER_CHUNK) return LoadHeader(reader, type, before, after);
      if (id == KEYS_CHUNK) return load_keys();
      return IO_OK;
    }));
  }

  // The scene-stream header: the three fields, then the key count, which is answered (the
  // stream's own checks tell whether it was read).
  static int32_t LoadStreamHeader(SceneStream& stream, int32_t& type, int32_t& before,
                                  int32_t& after) {
    type = stream.ReadByte();
    before = stream.ReadByte();
    after = stream.ReadByte();
    return stream.ReadInt32();
  }

  static void SaveStreamHeader(SceneStream& stream, int32_t type, int32_t before, int32_t after,
                               int32_t count) {
    stream.WriteByte(static_cast<uint8_t>(type));
    stream.WriteByte(static_cast<uint8_t>(before));
    stream.WriteByte(static_cast<uint8_t>(after));
    stream.WriteInt32(count);
  }

 private:
  static int LoadHeader(ChunkReaderC& reader, int32_t& type, int32_t& before, int32_t& after) {
    uint8_t values[3] = {};
    int status = IO_OK;
    for (uint8_t& value : values) {
      if (status == IO_OK) status = reader.read_u8(value);
    }
    if (status != IO_OK) return status;
    type = values[0];
    before = values[1];
    after = values[2];
    return IO_OK;
  }
};

}  // namespace zel
