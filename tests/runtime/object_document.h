#pragma once

// Documents in memory for the tests of stored classes: an object's save wrapped as the player
// finds it, its load from such a document, and chunks built by hand.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/chunk_reader.h"
#include "runtime/editable.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"

namespace object_document {

using Bytes = std::vector<uint8_t>;

// The magic, one chunk 0x2000 (version 1) with the object's save inside, and an empty
// trailing chunk.
inline Bytes save_object(EditableC& object) {
  MemChunkWriterC writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  writer.begin_chunk(0x2000, 1);
  object.save(&writer);
  writer.end_chunk();
  writer.begin_chunk(0x7E57, 1);
  writer.end_chunk();
  writer.close();
  return writer.get_bytes();
}

// Opens such a document and its first chunk and lets the object load from inside it; -1 when
// the document does not open. The load's error texts are appended to `errors` when given.
inline int load_object(const Bytes& document, EditableC& object, std::string* errors = nullptr) {
  MemChunkReaderC reader(nullptr);
  if (reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                         DOCUMENT_MAGIC_LENGTH) != IO_OK ||
      reader.open_chunk() != IO_OK) {
    return -1;
  }
  const int status = object.load(&reader);
  for (int i = 0; errors != nullptr && i < reader.get_error_count(); ++i) {
    *errors += reader.get_error_text(i);
  }
  reader.close_chunk();
  return status;
}

// Builds chunks: begin/end nest and fill in the sizes; fields are little-endian.
class ChunkBuilder {
 public:
  ChunkBuilder& begin(uint32_t id, uint32_t version) {
    m_open.push_back(m_bytes.size());
    return u32(id).u32(version).u32(0);
  }
  ChunkBuilder& end() {
    const size_t start = m_open.back();
    m_open.pop_back();
    const uint32_t size = static_cast<uint32_t>(m_bytes.size() - start);
    for (int i = 0; i < 4; ++i) m_bytes[start + 8 + i] = static_cast<uint8_t>(size >> (8 * i));
    return *this;
  }
  ChunkBuilder& u8(uint8_t value) {
    m_bytes.push_back(value);
    return *this;
  }
  ChunkBuilder& u32(uint32_t value) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  ChunkBuilder& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
  ChunkBuilder& text(const std::string& value) {
    m_bytes.push_back(static_cast<uint8_t>(value.size()));
    m_bytes.push_back(static_cast<uint8_t>(value.size() >> 8));
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return *this;
  }
  ChunkBuilder& bytes(const Bytes& value) {
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return *this;
  }
  // The document magic, then what was built as the document's top-level chunks.
  Bytes document() const {
    Bytes out(DOCUMENT_MAGIC, DOCUMENT_MAGIC + DOCUMENT_MAGIC_LENGTH);
    out.insert(out.end(), m_bytes.begin(), m_bytes.end());
    return out;
  }
  // The document magic, chunk 0x2000 version 1 around what was built, and an empty chunk: the
  // form save_object writes.
  Bytes object_document() const {
    ChunkBuilder outer;
    outer.begin(0x2000, 1).bytes(m_bytes).end();
    outer.begin(0x7E57, 1).end();
    return outer.document();
  }

 private:
  Bytes m_bytes;
  std::vector<size_t> m_open;
};

}  // namespace object_document
