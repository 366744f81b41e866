#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/float_key_block.h"

class ClassRegistryC;

// I/O status codes, returned by every reader and writer operation and by every load and
// save.
constexpr int IO_OK = 0;
constexpr int IO_END = 1;           // no further chunk here; the normal end of a chunk loop
constexpr int IO_EOF = 2;           // end of the document met while looking for a chunk
constexpr int IO_NOT_OPEN = 3;      // nothing open / already open / no chunk open
constexpr int IO_WRITE_ERROR = 4;
constexpr int IO_READ_ERROR = 5;    // short read, malformed data, object not creatable
constexpr int IO_WRONG_FORMAT = 6;  // the magic does not match

// The document magic and its length (no terminator is stored).
constexpr const char* DOCUMENT_MAGIC = "VOLKE|SORVANTE";
constexpr uint32_t DOCUMENT_MAGIC_LENGTH = 14;

// Reads a chunked document from a file. Each chunk is {u32 id, u32 version, u32 size}
// followed by size - 12 data bytes, little-endian. A failed read makes its status sticky,
// so a broken document stops at the first error. Positions are 64-bit and the reader
// never moves backwards; a chunk that claims to end past its parent or past the document
// is a read error.
//
// The order of the virtual operations is part of the module interface.
class ChunkReaderC {
 public:
  // The registry is the factory through which stored objects are created; not owned.
  explicit ChunkReaderC(ClassRegistryC* factory);
  ChunkReaderC(const ChunkReaderC&) = delete;
  ChunkReaderC& operator=(const ChunkReaderC&) = delete;
  virtual ~ChunkReaderC();

  virtual int open(const char* path, const void* magic, uint32_t magic_length);
  virtual int close();
  virtual int open_chunk();
  // Id, version and data size (stored size minus 12) of the innermost open chunk; 0 when
  // no chunk is open.
  virtual uint32_t get_chunk_id();
  virtual uint32_t get_chunk_version();
  virtual uint32_t get_chunk_size();
  virtual int get_chunk_depth();
  virtual int skip_chunk();
  virtual int close_chunk();
  virtual int read(void* destination, uint32_t byte_count);
  // Reads a u16 length and the bytes, then a terminating zero. A length that leaves no
  // room for the zero in buffer_size bytes is a read error and writes nothing.
  virtual int read_string(char* destination, uint32_t buffer_size);
  virtual int get_error();
  // Records a slot to be filled with the file handle of file_index after loading.
  virtual void add_pointer_patch(void* slot_address, int32_t file_index);
  virtual int get_pointer_patch_count();
  virtual void* get_pointer_patch_address(int i);
  virtual int32_t get_pointer_patch_index(int i);
  virtual ClassRegistryC* get_factory();
  virtual int get_error_count();
  virtual const char* get_error_text(int i);
  // Appends a copy of the text.
  virtual void add_error(const char* text);
  virtual int64_t get_data_size();
  // The current position; 0 when nothing is open.
  virtual int64_t tell();

  // Fixed-width little-endian fields; each returns what read() would. A memory block is
  // read in place here, since a document is millions of these; everything else, and every
  // case that would fail, goes through read() with its checks.
  int read_u32(uint32_t& value) {
    if (const uint8_t* bytes = take_from_block(4)) {
      value = decode_u32(bytes);
      return IO_OK;
    }
    return read_u32_checked(value);
  }
  int read_i32(int32_t& value) {
    uint32_t bits = 0;
    const int status = read_u32(bits);
    if (status == IO_OK) value = static_cast<int32_t>(bits);
    return status;
  }
  int read_u16(uint16_t& value) {
    if (const uint8_t* bytes = take_from_block(2)) {
      value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
      return IO_OK;
    }
    return read_u16_checked(value);
  }
  int read_u8(uint8_t& value) {
    if (const uint8_t* bytes = take_from_block(1)) {
      value = bytes[0];
      return IO_OK;
    }
    return read(&value, 1);
  }
  int read_float(float& value) {
    uint32_t bits = 0;
    const int status = read_u32(bits);
    if (status == IO_OK) std::memcpy(&value, &bits, sizeof value);
    return status;
  }

  // open_chunk, close_chunk and the open chunk's fields for the runtime's own chunk loops,
  // which walk millions of chunks: a well-formed chunk of a memory block is entered and left
  // in place without calls; every other case takes the same checked path as the virtual
  // operation, with the same result.
  int enter_chunk() {
    if (m_status == IO_OK && m_block != nullptr) {
      const int64_t limit = m_top != nullptr ? m_top->end_position : m_data_size;
      if (m_top != nullptr && m_position >= limit) return IO_END;
      ChunkEntry* next = m_top != nullptr ? m_top + 1 : m_chunks.data();
      if (remaining() >= CHUNK_HEADER_BYTES && next != m_chunks.data() + m_chunks.size()) {
        const uint8_t* header = m_block + m_position;
        const uint32_t size = decode_u32(header + 8);
        const int64_t end_position = m_position + static_cast<int64_t>(size);
        if (size >= CHUNK_HEADER_BYTES && end_position <= limit) {
          *next = ChunkEntry{decode_u32(header), decode_u32(header + 4),
                             size - CHUNK_HEADER_BYTES, end_position};
          m_top = next;
          ++m_depth;
          m_position += CHUNK_HEADER_BYTES;
          return IO_OK;
        }
      }
    }
    return open_chunk_checked();
  }
  int leave_chunk() {
    if (m_status == IO_OK && m_block != nullptr && m_top != nullptr &&
        m_top->end_position >= m_position && m_top->end_position <= m_data_size) {
      m_position = m_top->end_position;
      --m_depth;
      m_top = m_depth > 0 ? m_top - 1 : nullptr;
      if (m_position >= m_data_size) m_status = IO_END;
      return IO_OK;
    }
    return close_chunk_checked();
  }
  uint32_t chunk_id() const { return m_top == nullptr ? 0 : m_top->id; }
  uint32_t chunk_version() const { return m_top == nullptr ? 0 : m_top->version; }
  uint32_t chunk_size() const { return m_top == nullptr ? 0 : m_top->data_size; }
  int chunk_depth() const { return static_cast<int>(m_depth); }

  // The next byte_count bytes (at most the buffer's size) for decoding field by field: in
  // place from a memory block, otherwise read() into the buffer. Null when read() fails,
  // with its status in status.
  const uint8_t* read_record(uint8_t* buffer, uint32_t byte_count, int& status) {
    if (const uint8_t* bytes = take_from_block(byte_count)) {
      status = IO_OK;
      return bytes;
    }
    status = read(buffer, byte_count);
    return status == IO_OK ? buffer : nullptr;
  }

  // A new float key with channel_count channels for an object loading itself, owned by the
  // caller (release() as any key). The keys read through one reader share blocks of storage
  // (FloatKeyBlockC), since a document holds hundreds of thousands of them.
  FloatKeyC* make_float_key(int channel_count) {
    if (m_float_keys != nullptr) {
      if (FloatKeyC* key = m_float_keys->make_key(channel_count)) return key;
    }
    return make_float_key_in_new_block(channel_count);
  }

  static uint32_t decode_u32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  }

 protected:
  static constexpr uint32_t CHUNK_HEADER_BYTES = 12;

  struct ChunkEntry {
    uint32_t id;
    uint32_t version;
    uint32_t data_size;
    int64_t end_position;
  };

  // Starts reading a memory block (MemChunkReaderC); the block stays the caller's.
  int open_block(const uint8_t* block, uint64_t block_size, const void* magic,
                 uint32_t magic_length);
  bool is_open() const { return m_file != nullptr || m_block != nullptr; }
  // Copies up to byte_count bytes from the current position; returns the count copied.
  uint64_t read_bytes(void* destination, uint64_t byte_count);
  // Bytes between the current position and the end of the document.
  uint64_t remaining() const {
    return m_position < m_data_size ? static_cast<uint64_t>(m_data_size - m_position) : 0;
  }
  // The next byte_count bytes of a memory block, consumed, when a read of them would succeed
  // (no sticky status, a chunk open, enough bytes left); null otherwise, with nothing moved.
  const uint8_t* take_from_block(uint32_t byte_count) {
    if (m_block == nullptr || m_status != IO_OK || m_top == nullptr || remaining() < byte_count) {
      return nullptr;
    }
    const uint8_t* bytes = m_block + m_position;
    m_position += byte_count;
    return bytes;
  }
  // Moves forward to position (never backwards); false when that fails.
  bool seek_forward(int64_t position);

 private:
  void forget_source();
  // Moves to the end of the innermost chunk and pops it (skip_chunk and close_chunk).
  inline int pop_chunk();
  // close_chunk with every case: files, reads that overran the chunk, a sticky status.
  int close_chunk_checked();
  // Room for one more open chunk; apart, so the walk through the chunks stays short.
  [[gnu::cold]] void grow_chunk_stack();
  // open_chunk with every case: files, short or broken headers, a full stack.
  int open_chunk_checked();
  FloatKeyC* make_float_key_in_new_block(int channel_count);
  int read_u32_checked(uint32_t& value);
  int read_u16_checked(uint16_t& value);

  ClassRegistryC* m_factory;
  std::FILE* m_file = nullptr;
  const uint8_t* m_block = nullptr;
  bool m_hit_end_of_file = false;
  int64_t m_position = 0;
  int64_t m_data_size = 0;
  int m_status = IO_OK;
  // The open chunks are the first m_depth entries, the innermost at m_top (null when none
  // is open); the rest is room kept for deeper ones.
  std::vector<ChunkEntry> m_chunks;
  size_t m_depth = 0;
  ChunkEntry* m_top = nullptr;
  struct PointerPatch {
    int32_t file_index;
    void* slot_address;
  };
  std::vector<PointerPatch> m_patches;
  std::vector<std::string> m_errors;
  // The block make_float_key fills; the reader holds it until the block is full or the
  // reader goes.
  FloatKeyBlockC* m_float_keys = nullptr;
};
