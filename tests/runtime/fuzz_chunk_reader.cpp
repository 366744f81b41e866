// Walks arbitrary bytes as a document of nested chunks, reading fields and strings the
// way object loaders do. The memory reader shares all chunk logic with the file reader.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/mem_chunk_reader.h"

namespace {

// Deep enough to exercise nesting, shallow enough for the stack: deeper chunks are
// closed unread, as a loader does with chunks it does not know.
constexpr int MAX_DEPTH = 32;

int walk(ChunkReaderC& reader, int depth) {
  int status;
  while ((status = reader.open_chunk()) == IO_OK) {
    const uint32_t id = reader.get_chunk_id();
    if (depth < MAX_DEPTH) {
      switch (id & 3) {
        case 0: walk(reader, depth + 1); break;
        case 1: {
          uint32_t value;
          reader.read_u32(value);
          char text[16];
          reader.read_string(text, sizeof text);
          break;
        }
        case 2: {
          char text[256];
          if (reader.read_string(text, sizeof text) == IO_OK) walk(reader, depth + 1);
          break;
        }
        default: {
          uint8_t bytes[64];
          reader.read(bytes, (id >> 8) % sizeof bytes);
          break;
        }
      }
    }
    status = reader.close_chunk();
    if (status != IO_OK) return status;
  }
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> document(DOCUMENT_MAGIC, DOCUMENT_MAGIC + DOCUMENT_MAGIC_LENGTH);
  document.insert(document.end(), data, data + size);
  MemChunkReaderC reader(nullptr);
  if (reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH) != IO_OK) {
    return 0;
  }
  walk(reader, 0);
  // Whatever the walk met, the position stays inside the document.
  if (reader.tell() > reader.get_data_size()) __builtin_trap();
  return 0;
}
