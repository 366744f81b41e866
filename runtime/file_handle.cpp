/*
 * Implements a file-list entry whose state lives only in memory: importable pointer, use count,
 * flags, kind bits, name, folder index and host value. copy and restore are the same shallow
 * transfer, so an undo copy shares the importable pointer. save and load do nothing, since the
 * document stores entries at its top level.
 */
#include "runtime/file_handle.h"

#include "runtime/chunk_reader.h"

CoreObjectC* FileHandleC::create() { return new FileHandleC(); }

EditableC* FileHandleC::create_undo_copy() { return new FileHandleC(this); }

void FileHandleC::copy(EditableC* other) {
  auto* handle = static_cast<FileHandleC*>(other);
  m_use_count = handle->m_use_count;
  // Only the pointer is taken; the importable stays owned by the file list.
  m_importable = handle->m_importable;
  m_flags = handle->m_flags;
  m_kind = handle->m_kind;
  // Folder index and host value keep this object's own values, which are -1 for a new handle.
  m_name = handle->m_name;
}

void FileHandleC::restore(EditableC* other) { copy(other); }

int FileHandleC::save(ChunkWriterC*) { return IO_OK; }

int FileHandleC::load(ChunkReaderC*) { return IO_OK; }

ImportableC* FileHandleC::get_importable() { return m_importable; }
void FileHandleC::set_importable(ImportableC* importable) { m_importable = importable; }
int FileHandleC::get_host_value() { return m_host_value; }
void FileHandleC::set_host_value(int value) { m_host_value = value; }
void FileHandleC::add_use() { ++m_use_count; }
void FileHandleC::reset_uses() { m_use_count = 0; }
int FileHandleC::get_use_count() { return m_use_count; }
uint32_t FileHandleC::get_flags() { return m_flags; }
void FileHandleC::set_flags(uint32_t flags) { m_flags = flags; }
int FileHandleC::get_folder_index() { return m_folder_index; }
void FileHandleC::set_folder_index(int index) { m_folder_index = index; }
const char* FileHandleC::get_name() { return m_name.c_str(); }
void FileHandleC::set_name(const char* name) { m_name = name != nullptr ? name : ""; }
void FileHandleC::set_kind(uint32_t kind) { m_kind = kind; }
void FileHandleC::add_kind(uint32_t bits) { m_kind |= bits; }
void FileHandleC::del_kind(uint32_t bits) { m_kind &= ~bits; }
void FileHandleC::toggle_kind(uint32_t bits) { m_kind ^= bits; }
uint32_t FileHandleC::get_kind() { return m_kind; }
