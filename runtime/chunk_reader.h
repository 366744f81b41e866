#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

  // Fixed-width little-endian fields through read(); each returns read()'s status.
  int read_u32(uint32_t& value);
  int read_i32(int32_t& value);
  int read_u16(uint16_t& value);
  int read_u8(uint8_t& value);
  int read_float(float& value);

 protected:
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
  uint64_t remaining() const;
  // Moves forward to position (never backwards); false when that fails.
  bool seek_forward(int64_t position);

 private:
  void forget_source();

  ClassRegistryC* m_factory;
  std::FILE* m_file = nullptr;
  const uint8_t* m_block = nullptr;
  bool m_hit_end_of_file = false;
  int64_t m_position = 0;
  int64_t m_data_size = 0;
  int m_status = IO_OK;
  std::vector<ChunkEntry> m_chunks;
  struct PointerPatch {
    int32_t file_index;
    void* slot_address;
  };
  std::vector<PointerPatch> m_patches;
  std::vector<std::string> m_errors;
};
