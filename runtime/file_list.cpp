/*
 * Keeps the document's file handles in order and owns them together with their importables; an
 * undo copy shares the same handles and frees none. Adding, deleting and exchanging report each
 * object to the undo record when one is set. Exchanging also saves the handle's old state by
 * setting the record on it around the change. Lookups go by index, by file name ignoring folders,
 * drive letter and ASCII case, or by the importables' own equality.
 */
#include "runtime/file_list.h"

#include <string_view>

#include "runtime/chunk_reader.h"
#include "runtime/file_handle.h"
#include "runtime/import_interface.h"
#include "runtime/importable.h"
#include "runtime/undo.h"

namespace {

// Name and extension of a stored path: what follows the last '\\' or '/', or a leading
// drive letter. Documents carry Windows paths.
std::string_view file_part(const char* path) {
  std::string_view text = path != nullptr ? path : "";
  const size_t separator = text.find_last_of("\\/");
  // Example: C:\media\Clip.AVI yields Clip.AVI, and C:clip.avi, which has no separator, yields
  // clip.avi.
  if (separator != std::string_view::npos) return text.substr(separator + 1);
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    return text.substr(2);
  }
  return text;
}

bool has_name_part(std::string_view file) {
  const size_t dot = file.find_last_of('.');
  // True when something precedes the last dot: a.png and readme pass, while .png and an empty name
  // do not.
  return dot == std::string_view::npos ? !file.empty() : dot > 0;
}

// Only ASCII letters are folded, independent of locale.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

FileListC::~FileListC() {
  // An undo copy's vector holds handles the live list still owns, so it releases nothing.
  if (is_undo_copy()) return;
  for (FileHandleC* handle : m_files) {
    release_object(handle->get_importable());
    handle->release();
  }
}

CoreObjectC* FileListC::create() { return new FileListC(); }

EditableC* FileListC::create_undo_copy() { return new FileListC(this); }

void FileListC::copy(EditableC* other) { m_files = static_cast<FileListC*>(other)->m_files; }

void FileListC::restore(EditableC* other) { m_files = static_cast<FileListC*>(other)->m_files; }

int FileListC::save(ChunkWriterC*) { return IO_OK; }

int FileListC::load(ChunkReaderC*) { return IO_OK; }

FileHandleC* FileListC::add_file(ImportableC* importable, uint32_t flags) {
  auto* handle = new FileHandleC();
  handle->set_importable(importable);
  handle->set_flags(flags);
  m_files.push_back(handle);
  if (m_undo != nullptr) {
    if (importable != nullptr) m_undo->record_object(importable, UNDO_ADDED);
    m_undo->record_object(handle, UNDO_ADDED);
  }
  return handle;
}

FileHandleC* FileListC::add_folder(const char* name, uint32_t flags) {
  auto* handle = new FileHandleC();
  handle->set_kind(FILE_KIND_FOLDER);
  handle->set_name(name);
  handle->set_flags(flags);
  m_files.push_back(handle);
  if (m_undo != nullptr) m_undo->record_object(handle, UNDO_ADDED);
  return handle;
}

int FileListC::get_file_count() { return static_cast<int>(m_files.size()); }

void FileListC::exchange_importable(int index, const char* path,
                                    ImportInterfaceC* import_interface) {
  FileHandleC* handle = get_file(index);
  // Needs an undo record; without one the call changes nothing.
  if (handle == nullptr || m_undo == nullptr) return;
  ImportableC* old_importable = handle->get_importable();
  if (old_importable == nullptr) return;
  auto* new_importable = static_cast<ImportableC*>(old_importable->create());
  if (new_importable == nullptr) return;
  // A reload copies the old importable's settings and reads the same file again. A replace reads
  // the given path without copying the old settings.
  if (path == nullptr) {
    new_importable->copy(old_importable);
    new_importable->load_file(old_importable->get_file_name(), import_interface);
  } else {
    new_importable->load_file(path, import_interface);
  }
  if (import_interface != nullptr) import_interface->add_importable(new_importable, 1);
  // The old importable is recorded as removed but not released here.
  m_undo->record_object(old_importable, UNDO_REMOVED);
  m_undo->record_object(new_importable, UNDO_ADDED);
  // begin_undo records an undo copy of the handle while it still points to the old importable. The
  // previous record is put back after the switch.
  UndoC* previous = handle->begin_undo(m_undo);
  handle->set_importable(new_importable);
  handle->set_undo(previous);
}

void FileListC::reload_file(int index, ImportInterfaceC* import_interface) {
  exchange_importable(index, nullptr, import_interface);
}

void FileListC::replace_file(int index, const char* path, ImportInterfaceC* import_interface) {
  if (path == nullptr) return;
  exchange_importable(index, path, import_interface);
}

FileHandleC* FileListC::find_file(const char* file_name) {
  const std::string_view wanted = file_part(file_name);
  // An empty name, or one with nothing before its extension, matches no entry.
  if (!has_name_part(wanted)) return nullptr;
  for (FileHandleC* handle : m_files) {
    ImportableC* importable = handle->get_importable();
    if (importable == nullptr) continue;
    // When several files share a name, the first handle in list order wins.
    if (equal_ignoring_case(file_part(importable->get_file_name()), wanted)) return handle;
  }
  return nullptr;
}

FileHandleC* FileListC::get_file(int index) {
  if (index < 0 || index >= static_cast<int>(m_files.size())) return nullptr;
  return m_files[index];
}

FileHandleC* FileListC::find_equal(ImportableC* importable) {
  if (importable == nullptr) return nullptr;
  for (FileHandleC* handle : m_files) {
    ImportableC* own = handle->get_importable();
    if (own != nullptr && own->equals(importable)) return handle;
  }
  return nullptr;
}

void FileListC::remove_file(FileHandleC* handle) {
  for (size_t i = 0; i < m_files.size(); ++i) {
    if (m_files[i] == handle) {
      // A handle that is not in the list is ignored.
      delete_file(static_cast<int>(i));
      return;
    }
  }
}

void FileListC::delete_file(int index) {
  FileHandleC* handle = get_file(index);
  if (handle == nullptr) return;
  if (m_undo != nullptr) {
    if (ImportableC* importable = handle->get_importable()) {
      m_undo->record_object(importable, UNDO_REMOVED);
    }
    m_undo->record_object(handle, UNDO_REMOVED);
  }
  // Erasing shifts each later index down by one. The handle and importable are not released here.
  m_files.erase(m_files.begin() + index);
}

bool FileListC::edit_file_properties(int index, DeviceContextC* device_context,
                                     TimeContextC* time_context,
                                     ImportInterfaceC* import_interface) {
  FileHandleC* handle = get_file(index);
  // A missing handle or undo record answers true, and an entry without an importable answers
  // false. Otherwise the importable's own answer is returned, with the undo record set only for
  // the edit.
  if (handle == nullptr || m_undo == nullptr) return true;
  ImportableC* importable = handle->get_importable();
  if (importable == nullptr) return false;
  UndoC* previous = importable->begin_undo(m_undo);
  const bool result = importable->edit_properties(device_context, time_context, import_interface);
  importable->set_undo(previous);
  return result;
}
