/*
 * Implements the key of a file parameter: its time, flags, file handle, and the offset and scale
 * that map effect time onto the file's own time. Saving writes the handle's host value as an
 * index. Loading hands that index to the reader, so the handle pointer is filled in once the file
 * list exists.
 */
#include "runtime/file_key.h"

#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/file_handle.h"
#include "runtime/float_to_int.h"
#include "runtime/tick_wrap.h"

int file_local_time(int time, int offset, float scale) {
  // Example: time 100, offset 20 and scale 0.5 give 120 when the sum does not wrap, then 60.
  return float_to_int(static_cast<float>(tick_sum(time, offset)) * scale);
}

FileKeyC::FileKeyC() : KeyC(Kind::file_key, KEY_FILE) {}

FileKeyC::FileKeyC(FileKeyC* source) : KeyC(Kind::file_key, KEY_FILE, source) {}

CoreObjectC* FileKeyC::create() { return new FileKeyC(); }

EditableC* FileKeyC::create_undo_copy() { return new FileKeyC(this); }

void FileKeyC::copy(EditableC* other) {
  auto* key = static_cast<FileKeyC*>(other);
  m_time = key->m_time;
  m_flags = key->m_flags;
  m_file = key->m_file;
  m_offset = key->m_offset;
  m_scale = key->m_scale;
}

void FileKeyC::restore(EditableC* other) { copy(other); }

int FileKeyC::save(ChunkWriterC* writer) {
  writer->write_u8(2);
  writer->write_i32(m_time);
  // Transient flag bits are never stored.
  writer->write_u8(static_cast<uint8_t>(m_flags & ~KEY_TRANSIENT));
  writer->write_i32(m_offset);
  writer->write_float(m_scale);
  return writer->write_i32(m_file != nullptr ? m_file->get_host_value() : -1);
}

int FileKeyC::load(ChunkReaderC* reader) {
  uint8_t version = 0;
  int status = reader->read_u8(version);
  // A record of another version stops the read with the read's own status, leaving the key
  // unchanged and the rest of the record unread.
  if (status != IO_OK || version != 2) return status;
  int32_t time = 0;
  uint8_t flags = 0;
  int32_t offset = 0;
  float scale = 1.0f;
  int32_t index = -1;
  status = reader->read_i32(time);
  if (status == IO_OK) status = reader->read_u8(flags);
  if (status == IO_OK) status = reader->read_i32(offset);
  if (status == IO_OK) status = reader->read_float(scale);
  if (status == IO_OK) status = reader->read_i32(index);
  // Fields are assigned only after every read succeeded, so a short record leaves the key as it
  // was.
  if (status != IO_OK) return status;
  m_time = time;
  m_flags = flags;
  m_offset = offset;
  m_scale = scale;
  // Recorded only once the whole record was read: a key that fails is released by its
  // controller, and the loader must never write into it afterwards.
  if (index != -1) reader->add_pointer_patch(&m_file, index);
  return IO_OK;
}

void FileKeyC::set_file(FileHandleC* file) { m_file = file; }
FileHandleC* FileKeyC::get_file() { return m_file; }
void FileKeyC::set_scale(float scale) { m_scale = scale; }
float FileKeyC::get_scale() { return m_scale; }
void FileKeyC::set_offset(int offset) { m_offset = offset; }
int FileKeyC::get_offset() { return m_offset; }
