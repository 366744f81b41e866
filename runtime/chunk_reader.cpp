/*
 * Reads a chunked document from a regular file or from a caller's memory block, with one position,
 * one data size and one stack of open chunk entries for both. open or open_block checks the magic
 * and sets the status to OK. open_chunk_checked decodes a header and pushes an entry holding its
 * end position, and pop_chunk moves to that end and pops it. A malformed header, an overrun or a
 * short read sets a sticky status that later reads and chunk calls return. The reader also
 * collects pointer patches and error texts, and hands out float keys from the block it holds.
 */
#include "runtime/chunk_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/system/regular_file.h"

namespace {

// Room for the file references of a typical document before the list has to grow.
constexpr size_t INITIAL_PATCH_CAPACITY = 1024;
// Float keys a storage block holds: 32 KB, below the size the allocator maps on its own.
constexpr size_t FLOAT_KEYS_PER_BLOCK = 256;

}  // namespace

// The registry is only stored here; get_factory hands it back.
ChunkReaderC::ChunkReaderC(ClassRegistryC* factory) : m_factory(factory) {}

// Closes any file, then drops the reader's hold on its current float-key block.
ChunkReaderC::~ChunkReaderC() {
  forget_source();
  if (m_float_keys != nullptr) m_float_keys->drop();
}

// Returns the reader to the closed state; m_chunks keeps its storage and the status is not
// touched.
void ChunkReaderC::forget_source() {
  if (m_file != nullptr) std::fclose(m_file);
  m_file = nullptr;
  m_block = nullptr;
  m_hit_end_of_file = false;
  m_position = 0;
  m_data_size = 0;
  m_depth = 0;
  m_top = nullptr;
}

// NOT_OPEN when a source is already open or no path is given; WRONG_FORMAT when a magic length
// comes without magic bytes.
int ChunkReaderC::open(const char* path, const void* magic, uint32_t magic_length) {
  if (is_open() || path == nullptr) return IO_NOT_OPEN;
  if (magic == nullptr && magic_length > 0) return IO_WRONG_FORMAT;
  // Only a regular file can be read as a document: a folder has no bytes, and a pipe or a
  // device has no size and would hold the open for ever.
  const int fd = platform::open_regular_file(path);
  if (fd < 0) return IO_NOT_OPEN;
  // If fdopen fails, no stream owns the descriptor yet, so it is closed directly.
  m_file = ::fdopen(fd, "rb");
  if (m_file == nullptr) {
    ::close(fd);
    return IO_NOT_OPEN;
  }

  // Measure first: the size bounds every chunk.
  struct stat status;
  // From here on the stream owns the descriptor, so forget_source's fclose releases both.
  if (::fstat(fd, &status) != 0) {
    forget_source();
    return IO_NOT_OPEN;
  }
  m_data_size = status.st_size;
  m_patches.reserve(INITIAL_PATCH_CAPACITY);

  // A file shorter than the magic simply does not match.
  std::vector<uint8_t> found(magic_length);
  // With magic_length 0 nothing is read and the comparison is skipped, so any regular file opens.
  if (read_bytes(found.data(), magic_length) != magic_length ||
      (magic_length > 0 && std::memcmp(found.data(), magic, magic_length) != 0)) {
    forget_source();
    return IO_WRONG_FORMAT;
  }
  // Clears a sticky status left by an earlier document, since close does not reset it.
  m_status = IO_OK;
  return IO_OK;
}

// The magic is compared in place and the position starts just past it; no bytes are copied.
int ChunkReaderC::open_block(const uint8_t* block, uint64_t block_size, const void* magic,
                             uint32_t magic_length) {
  if (is_open() || block == nullptr) return IO_NOT_OPEN;
  if (magic == nullptr && magic_length > 0) return IO_WRONG_FORMAT;
  // A block shorter than the magic fails before memcmp could read past its end.
  if (block_size < magic_length ||
      (magic_length > 0 && std::memcmp(block, magic, magic_length) != 0)) {
    return IO_WRONG_FORMAT;
  }
  m_block = block;
  m_data_size = static_cast<int64_t>(block_size);
  m_position = magic_length;
  m_status = IO_OK;
  m_patches.reserve(INITIAL_PATCH_CAPACITY);
  return IO_OK;
}

int ChunkReaderC::close() {
  forget_source();
  return IO_OK;
}

// For a block, copies no more than is left before the data size. For a file, returns fread's count
// and marks end of file on a short read, which open_chunk_checked then reports as EOF.
uint64_t ChunkReaderC::read_bytes(void* destination, uint64_t byte_count) {
  if (m_block != nullptr) {
    const uint64_t available = static_cast<uint64_t>(m_data_size - m_position);
    const uint64_t copied = byte_count < available ? byte_count : available;
    if (copied > 0) std::memcpy(destination, m_block + m_position, copied);
    m_position += static_cast<int64_t>(copied);
    return copied;
  }
  if (m_file == nullptr) return 0;
  const size_t copied = std::fread(destination, 1, byte_count, m_file);
  m_position += static_cast<int64_t>(copied);
  if (copied < byte_count) m_hit_end_of_file = true;
  return copied;
}

// Backward moves and moves past the document size are refused; for a block only the position
// changes.
bool ChunkReaderC::seek_forward(int64_t position) {
  if (position < m_position || position > m_data_size) return false;
  if (m_file != nullptr && ::fseeko(m_file, position, SEEK_SET) != 0) return false;
  m_position = position;
  return true;
}

// The virtual entry takes the inline fast path, so both give the same result.
int ChunkReaderC::open_chunk() { return enter_chunk(); }

int ChunkReaderC::open_chunk_checked() {
  if (m_status != IO_OK) return m_status;
  if (!is_open()) return IO_NOT_OPEN;
  // Inside a chunk the limit is that chunk's end; at top level it is the document size.
  const int64_t limit = m_top != nullptr ? m_top->end_position : m_data_size;
  // Reaching the parent's end is the normal end of a chunk loop and leaves the status as it is.
  if (m_top != nullptr && m_position >= limit) return IO_END;
  // A file knows it is at its end only after a short read; a block compares the position with its
  // size.
  if (m_file != nullptr ? m_hit_end_of_file : m_position >= m_data_size) return IO_EOF;

  uint8_t copied_header[CHUNK_HEADER_BYTES];
  const uint8_t* header = copied_header;
  // A short header copy returns READ_ERROR without making it sticky.
  if (m_block != nullptr && remaining() >= CHUNK_HEADER_BYTES) {
    header = m_block + m_position;  // read in place
    m_position += CHUNK_HEADER_BYTES;
  } else if (read_bytes(copied_header, CHUNK_HEADER_BYTES) != CHUNK_HEADER_BYTES) {
    return IO_READ_ERROR;
  }
  const uint32_t id = decode_u32(header);
  const uint32_t version = decode_u32(header + 4);
  const uint32_t size = decode_u32(header + 8);

  // A chunk smaller than its own header would send the reader backwards; one that ends
  // past its parent or past the document is broken. Either way the document stops here.
  const int64_t end_position = m_position + static_cast<int64_t>(size) - CHUNK_HEADER_BYTES;
  if (size < CHUNK_HEADER_BYTES || end_position > limit) {
    m_status = IO_READ_ERROR;
    return m_status;
  }
  // The stack grows only when every slot is in use.
  if (m_depth == m_chunks.size()) grow_chunk_stack();
  m_top = m_top != nullptr ? m_top + 1 : m_chunks.data();
  *m_top = ChunkEntry{id, version, size - CHUNK_HEADER_BYTES, end_position};
  ++m_depth;
  return IO_OK;
}

// Capacity goes 0, 16, 48, 112 and so on; m_top is re-pointed because resizing moves the entries.
void ChunkReaderC::grow_chunk_stack() {
  m_chunks.resize(m_chunks.size() * 2 + 16);
  m_top = m_depth > 0 ? &m_chunks[m_depth - 1] : nullptr;
}

// These wrappers return the inline accessors' values, 0 when no chunk is open.
uint32_t ChunkReaderC::get_chunk_id() { return chunk_id(); }

uint32_t ChunkReaderC::get_chunk_version() { return chunk_version(); }

uint32_t ChunkReaderC::get_chunk_size() { return chunk_size(); }

int ChunkReaderC::get_chunk_depth() { return chunk_depth(); }

// For a file the move is a forward seek, so a position already past the end fails; for a block the
// end only has to lie between the position and the size.
inline int ChunkReaderC::pop_chunk() {
  if (m_status != IO_OK) return m_status;
  if (!is_open() || m_top == nullptr) return IO_NOT_OPEN;
  // Reads may run past a chunk's end; going back to it would read bytes twice, so a
  // chunk whose fields overran it is malformed.
  const int64_t end_position = m_top->end_position;
  const bool moved = m_file == nullptr ? end_position >= m_position && end_position <= m_data_size
                                       : seek_forward(end_position);
  if (!moved) {
    m_status = IO_READ_ERROR;
    return m_status;
  }
  m_position = end_position;
  --m_depth;
  // m_top steps back to the parent entry, or becomes null at top level.
  m_top = m_depth > 0 ? m_top - 1 : nullptr;
  return IO_OK;
}

// Unlike close_chunk, skipping never turns the status into END at the document's end.
int ChunkReaderC::skip_chunk() { return pop_chunk(); }

int ChunkReaderC::close_chunk() { return leave_chunk(); }

int ChunkReaderC::close_chunk_checked() {
  const int status = pop_chunk();
  if (status != IO_OK) return status;
  // Closing a chunk that ends the document makes the status END, so later chunk calls and reads
  // return END.
  if (m_position >= m_data_size) m_status = IO_END;
  return IO_OK;
}

int ChunkReaderC::read(void* destination, uint32_t byte_count) {
  if (m_status != IO_OK) return m_status;
  if (!is_open() || m_top == nullptr) return IO_NOT_OPEN;
  // Zero bytes succeed even with a null destination.
  if (byte_count == 0) return IO_OK;
  // Checked first, so a read that cannot be whole changes nothing.
  if (destination == nullptr || byte_count > remaining() ||
      read_bytes(destination, byte_count) != byte_count) {
    m_status = IO_READ_ERROR;
    return m_status;
  }
  return IO_OK;
}

// Example: with buffer_size 16, a length of 15 fits with its terminator, while 16 or more is a
// read error.
int ChunkReaderC::read_string(char* destination, uint32_t buffer_size) {
  if (m_status != IO_OK) return m_status;
  if (!is_open() || m_top == nullptr) return IO_NOT_OPEN;
  uint16_t length = 0;
  const int status = read_u16(length);
  if (status != IO_OK) return status;
  if (destination == nullptr || length >= buffer_size || length > remaining()) {
    m_status = IO_READ_ERROR;
    return m_status;
  }
  // The length was checked against the bytes left, so the copy stays inside the block.
  if (m_block != nullptr) {
    if (length > 0) std::memcpy(destination, m_block + m_position, length);  // checked above
    m_position += length;
  } else if (read_bytes(destination, length) != length) {
    m_status = IO_READ_ERROR;
    return m_status;
  }
  destination[length] = '\0';
  return IO_OK;
}

int ChunkReaderC::get_error() { return m_status; }

// Patches are kept in the order added, and the getters below read them by that position.
void ChunkReaderC::add_pointer_patch(void* slot_address, int32_t file_index) {
  m_patches.push_back(PointerPatch{file_index, slot_address});
}

int ChunkReaderC::get_pointer_patch_count() { return static_cast<int>(m_patches.size()); }

// An index out of range gives null here and -1 in the index getter.
void* ChunkReaderC::get_pointer_patch_address(int i) {
  if (i < 0 || static_cast<size_t>(i) >= m_patches.size()) return nullptr;
  return m_patches[static_cast<size_t>(i)].slot_address;
}

int32_t ChunkReaderC::get_pointer_patch_index(int i) {
  if (i < 0 || static_cast<size_t>(i) >= m_patches.size()) return -1;
  return m_patches[static_cast<size_t>(i)].file_index;
}

ClassRegistryC* ChunkReaderC::get_factory() { return m_factory; }

int ChunkReaderC::get_error_count() { return static_cast<int>(m_errors.size()); }

const char* ChunkReaderC::get_error_text(int i) {
  if (i < 0 || static_cast<size_t>(i) >= m_errors.size()) return nullptr;
  return m_errors[static_cast<size_t>(i)].c_str();
}

// A null text is stored as an empty string, so the error count still grows.
void ChunkReaderC::add_error(const char* text) { m_errors.emplace_back(text != nullptr ? text : ""); }

int64_t ChunkReaderC::get_data_size() { return m_data_size; }

int64_t ChunkReaderC::tell() { return is_open() ? m_position : 0; }

// Runs when no block exists or the current one has no room: the reader drops its hold on the old
// block and starts a new one of 256 keys.
FloatKeyC* ChunkReaderC::make_float_key_in_new_block(int channel_count) {
  if (m_float_keys != nullptr) m_float_keys->drop();
  m_float_keys = FloatKeyBlockC::create(FLOAT_KEYS_PER_BLOCK);
  return m_float_keys->make_key(channel_count);
}

// These are the checked paths for the inline field reads; value stays unchanged when read fails.
int ChunkReaderC::read_u32_checked(uint32_t& value) {
  uint8_t bytes[4];
  const int status = read(bytes, sizeof bytes);
  if (status == IO_OK) value = decode_u32(bytes);
  return status;
}

int ChunkReaderC::read_u16_checked(uint16_t& value) {
  uint8_t bytes[2];
  const int status = read(bytes, sizeof bytes);
  // Low byte first: bytes 0x34 then 0x12 give 0x1234.
  if (status == IO_OK) value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  return status;
}
