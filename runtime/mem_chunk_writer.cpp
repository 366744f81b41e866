/*
 * Builds a chunked document in a growing buffer. open_memory starts the buffer, with optional
 * magic bytes at the front. begin_chunk appends a header and records where it starts, and
 * end_chunk writes the size into that header once the content is in. Chunks nest like a stack, and
 * close ends any that are still open. The first error is kept in m_status, and every later call
 * returns it.
 */
#include "runtime/mem_chunk_writer.h"

#include <cstring>

namespace {

// The header holds id, version and size, four bytes each.
constexpr uint64_t CHUNK_HEADER_SIZE = 12;
constexpr uint64_t MAX_CHUNK_SIZE = 0xFFFFFFFFu;

// Writes little-endian whatever the host's byte order.
void store_u32(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
  bytes[2] = static_cast<uint8_t>(value >> 16);
  bytes[3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace

int MemChunkWriterC::open(const char*, const void*, uint32_t) { return IO_NOT_OPEN; }

int MemChunkWriterC::open_memory(const void* magic, uint32_t magic_length) {
  // A second open while one is in progress is refused and leaves the buffer untouched.
  if (m_open) return IO_NOT_OPEN;
  m_bytes.clear();
  m_chunk_starts.clear();
  m_status = IO_OK;
  m_open = true;
  // Zero-length magic needs no pointer. A null pointer with a length marks the writer as failed,
  // though it stays open.
  if (magic_length == 0) return IO_OK;
  if (magic == nullptr) {
    m_status = IO_WRITE_ERROR;
    return m_status;
  }
  const uint8_t* first = static_cast<const uint8_t*>(magic);
  m_bytes.insert(m_bytes.end(), first, first + magic_length);
  return IO_OK;
}

int MemChunkWriterC::close() {
  if (!m_open) return IO_NOT_OPEN;
  while (!m_chunk_starts.empty() && m_status == IO_OK) end_chunk();
  m_open = false;
  return m_status;
}

int MemChunkWriterC::begin_chunk(uint32_t id, uint32_t version) {
  if (m_status != IO_OK) return m_status;
  if (!m_open) return IO_NOT_OPEN;
  m_chunk_starts.push_back(m_bytes.size());
  uint8_t header[CHUNK_HEADER_SIZE];
  store_u32(header, id);
  store_u32(header + 4, version);
  store_u32(header + 8, 0);  // filled in by end_chunk
  m_bytes.insert(m_bytes.end(), header, header + CHUNK_HEADER_SIZE);
  return IO_OK;
}

int MemChunkWriterC::end_chunk() {
  if (m_status != IO_OK) return m_status;
  if (!m_open || m_chunk_starts.empty()) return IO_NOT_OPEN;
  const uint64_t start = m_chunk_starts.back();
  m_chunk_starts.pop_back();
  // The size includes the 12-byte header, so an empty chunk stores 12.
  const uint64_t size = m_bytes.size() - start;
  if (size > MAX_CHUNK_SIZE) {
    m_status = IO_WRITE_ERROR;
    return m_status;
  }
  store_u32(m_bytes.data() + start + 8, static_cast<uint32_t>(size));
  return IO_OK;
}

int MemChunkWriterC::write(const void* source, uint32_t byte_count) {
  if (m_status != IO_OK) return m_status;
  if (!m_open) return IO_NOT_OPEN;
  if (byte_count == 0) return IO_OK;
  if (source == nullptr) {
    m_status = IO_WRITE_ERROR;
    return m_status;
  }
  const uint8_t* first = static_cast<const uint8_t*>(source);
  m_bytes.insert(m_bytes.end(), first, first + byte_count);
  return IO_OK;
}

int MemChunkWriterC::write_string(const char* text) {
  if (m_status != IO_OK) return m_status;
  if (!m_open) return IO_NOT_OPEN;
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  // The length prefix is 16 bits, so 65536 characters or more fail. Null text writes an empty
  // string with a 0 prefix.
  if (length > 0xFFFF) {
    m_status = IO_WRITE_ERROR;
    return m_status;
  }
  const int status = write_u16(static_cast<uint16_t>(length));
  if (status != IO_OK) return status;
  return write(text, static_cast<uint32_t>(length));
}
