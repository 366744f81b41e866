/*
 * Writes chunks into a stdio file, each opening with a 12-byte header of id, version and a zero
 * size. begin_chunk pushes the header's offset. end_chunk pops it, seeks 8 bytes into the header
 * to store the size measured from the header start, then seeks back to the end. The first failure
 * sticks in m_status, and every later call returns it without writing.
 */
#include "runtime/file_chunk_writer.h"

#include <cstring>

namespace {

constexpr int64_t CHUNK_HEADER_SIZE = 12;
constexpr int64_t MAX_CHUNK_SIZE = 0xFFFFFFFFll;

}  // namespace

FileChunkWriterC::~FileChunkWriterC() {
  if (m_file != nullptr) close();
}

int FileChunkWriterC::open(const char* path, const void* magic, uint32_t magic_length) {
  if (m_file != nullptr || path == nullptr) return IO_NOT_OPEN;
  m_file = std::fopen(path, "wb");
  if (m_file == nullptr) return IO_NOT_OPEN;
  m_status = IO_OK;
  m_position = 0;
  m_chunk_starts.clear();
  if (magic_length == 0) return IO_OK;
  return write(magic, magic_length);
}

int FileChunkWriterC::close() {
  if (m_file == nullptr) return IO_NOT_OPEN;
  while (!m_chunk_starts.empty() && m_status == IO_OK) end_chunk();
  if (std::fclose(m_file) != 0 && m_status == IO_OK) m_status = IO_WRITE_ERROR;
  m_file = nullptr;
  return m_status;
}

int FileChunkWriterC::begin_chunk(uint32_t id, uint32_t version) {
  if (m_status != IO_OK) return m_status;
  if (m_file == nullptr) return IO_NOT_OPEN;
  m_chunk_starts.push_back(m_position);
  write_u32(id);
  write_u32(version);
  return write_u32(0);  // filled in by end_chunk
}

int FileChunkWriterC::end_chunk() {
  if (m_status != IO_OK) return m_status;
  if (m_file == nullptr || m_chunk_starts.empty()) return IO_NOT_OPEN;
  const int64_t start = m_chunk_starts.back();
  m_chunk_starts.pop_back();
  // Example: a chunk begun at offset 100 with a 4-byte payload ends at 116, so 16 is stored at
  // offset 108.
  const int64_t size = m_position - start;
  const int64_t end = m_position;
  if (size < CHUNK_HEADER_SIZE || size > MAX_CHUNK_SIZE || ::fseeko(m_file, start + 8, SEEK_SET) != 0) {
    m_status = IO_WRITE_ERROR;
    return m_status;
  }
  // m_position must follow the seek, since writing adds the bytes written to it. It is set back to
  // end afterwards.
  m_position = start + 8;
  const int status = write_u32(static_cast<uint32_t>(size));
  if (status != IO_OK) return status;
  if (::fseeko(m_file, end, SEEK_SET) != 0) {
    m_status = IO_WRITE_ERROR;
    return m_status;
  }
  m_position = end;
  return IO_OK;
}

int FileChunkWriterC::write(const void* source, uint32_t byte_count) {
  if (m_status != IO_OK) return m_status;
  if (m_file == nullptr) return IO_NOT_OPEN;
  if (byte_count == 0) return IO_OK;
  if (source == nullptr || std::fwrite(source, 1, byte_count, m_file) != byte_count) {
    m_status = IO_WRITE_ERROR;
    return m_status;
  }
  m_position += byte_count;
  return IO_OK;
}

int FileChunkWriterC::write_string(const char* text) {
  if (m_status != IO_OK) return m_status;
  if (m_file == nullptr) return IO_NOT_OPEN;
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  // The length is stored as a u16, so a longer string sets the sticky error rather than being
  // truncated.
  if (length > 0xFFFF) {
    m_status = IO_WRITE_ERROR;
    return m_status;
  }
  const int status = write_u16(static_cast<uint16_t>(length));
  if (status != IO_OK) return status;
  return write(text, static_cast<uint32_t>(length));
}
